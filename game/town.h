// The town square, the daily fight limit at its door, the expert-mode notice
// and quitting.
#pragma once

#include "game/game.h"

namespace game {

ScreenId townSquare(Game& game);
ScreenId fightGate(Game& game);
ScreenId noFightsLeft(Game& game);
// A notice that the mode does not exist, with a hint at the price lists. It
// changes nothing of the character and writes no file.
ScreenId expertMode(Game& game);
ScreenId departure(Game& game);

}  // namespace game
