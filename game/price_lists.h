// The hidden price lists behind the town square's keys "1" and "2": the
// shops' catalog lines, shown without entering a shop. They read and save
// nothing.
#pragma once

#include "game/game.h"

namespace game {

ScreenId weaponList(Game& game);
ScreenId armorList(Game& game);

}  // namespace game
