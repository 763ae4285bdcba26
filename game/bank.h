// The bank: deposits, withdrawals and the gem trade. Every screen of the bank
// goes back to the bank screen, which saves on every arrival.
#pragma once

#include "game/game.h"

namespace game {

ScreenId bank(Game& game);
// With nothing to move (no gold on hand, no account, no gems) the clerk turns
// each of these away before anything is typed.
ScreenId deposit(Game& game);
ScreenId withdrawal(Game& game);
ScreenId gemSale(Game& game);

}  // namespace game
