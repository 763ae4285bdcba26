// The weapon shop and the armor shop: one set of screens, told apart by the
// shop being visited (RunState::shopVisit) and its row of the shop table.
#pragma once

#include "game/game.h"

namespace game {

// The shop fronts, entered from the town square; each saves on arrival and
// makes its shop the one visited.
ScreenId weaponShop(Game& game);
ScreenId armorShop(Game& game);

// The screens behind the front, for the shop being visited.
ScreenId shopBuy(Game& game);            // catalog, or refusal while an item is held
ScreenId shopCatalog(Game& game);        // choosing writes the row's price and bonus
ScreenId shopConfirmation(Game& game);
ScreenId shopGoldTest(Game& game);
ScreenId shopPurchase(Game& game);
ScreenId shopTooPoor(Game& game);
ScreenId shopRefusal(Game& game);
ScreenId shopSell(Game& game);           // sale offer, or nothing to sell
ScreenId shopNothingToSell(Game& game);
ScreenId shopSaleOffer(Game& game);
ScreenId shopSale(Game& game);

// What the shop pays for an item bought at `price`: the price to the nearest
// whole number (halves to even), halved with the remainder dropped (towards
// zero), as 32-bit integer arithmetic gives it. A price beyond the 32-bit
// range (only an edited statz.dat holds one) is halved the same way in
// floating point instead, so that nothing overflows.
double salePrice(double price);

}  // namespace game
