// The house of healing: all missing hit points restored at once, for gold.
#pragma once

#include "game/game.h"

namespace game {

// Turns away a character at full health; otherwise offers the healing and
// heals only when the gold covers the whole price. Saves only after a
// healing. Always goes back to the town square.
ScreenId houseOfHealing(Game& game);

// The price of healing: the missing hit points to the nearest whole number
// (halves to even), halved with the remainder dropped, and at least 1.
double healingPrice(float maxHitPoints, double hitPoints);

}  // namespace game
