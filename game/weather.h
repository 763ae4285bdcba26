// The weather greeting that opens every run, and the town greeting it picks.
#pragma once

#include "game/game.h"

namespace game {

ScreenId weatherScreen(Game& game);

}  // namespace game
