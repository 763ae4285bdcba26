// The fight: the fight screen, which saves and offers Attack or Run Away, and
// the exchange of one strike each, character first.
#pragma once

#include "game/game.h"

namespace game {

// A strike hits on a draw of 1 to 80 out of 100, whoever strikes.
constexpr bool strikeHits(float strikeDraw) { return strikeDraw <= 80; }

// The damage of a hit: the attacker's attack less the defender's defense plus
// one, but never below one.
constexpr double strikeDamage(double attack, double defense) {
  const double damage = attack - defense + 1;
  return damage <= 0 ? 1 : damage;
}

// Saves the character, then shows both sides' hit points and the menu.
ScreenId fightScreen(Game& game);

// One exchange: both strikes are drawn and reported for two seconds, then the
// monster's damage is applied (death at 0), then the character's (victory at
// 0); otherwise the fight screen comes back.
ScreenId attackRound(Game& game);

}  // namespace game
