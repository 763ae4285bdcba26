// The bank: deposits, withdrawals and the gem trade. Every screen of the bank
// goes back to the bank screen, which saves on every arrival.
#pragma once

#include "game/game.h"

namespace game {

ScreenId bank(Game& game);
ScreenId deposit(Game& game);
ScreenId withdrawal(Game& game);
ScreenId gemSale(Game& game);
// Shows RunState::bankRefusal, the clerk's reason for turning a visit away.
ScreenId bankRefusal(Game& game);

}  // namespace game
