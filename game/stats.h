// The character stats screen.
#pragma once

#include "game/game.h"

namespace game {

ScreenId statsScreen(Game& game);

}  // namespace game
