// The town square, the daily fight limit at its door, and quitting.
#pragma once

#include "game/game.h"

namespace game {

ScreenId townSquare(Game& game);
ScreenId fightGate(Game& game);
ScreenId noFightsLeft(Game& game);
ScreenId departure(Game& game);

}  // namespace game
