// The fight: the encounter that draws the opponent and offers fight or
// flight, the fight screen with its exchange of one strike each, character
// first, and the end of a fight (the victory with its rewards, or the death).
#pragma once

#include <array>
#include <string_view>

#include "game/game.h"

namespace game {

// The encounter

struct MonsterKind {
  std::string_view name;
  std::string_view weapon;  // no leading blank, unlike the character's weapon
};

// The ten kinds of monster, by the number drawn (1 to 10).
inline constexpr std::array<MonsterKind, 10> kMonsterTable{{
    {"Goblin", "Club"},
    {"Orc", "Short Sword"},
    {"Kobold", "Dagger"},
    {"Sprite", "Sleep Arrow"},
    {"Nixie", "Innate Charm"},
    {"Dog", "Rabid Bite"},
    {"Cat", "Sharp Claws"},
    {"Lab Rat", "Sharp Bite"},
    {"Kid Sister", "Barbie Doll"},
    {"Kid Brother", "Pellet Gun"},
}};

// Four separate draws of 1 to 10, in this order: the kind, the attack (+6),
// the defense, the hit points (+2).
Monster drawMonster(console::Console& console);

// Draws a new monster over the old one, shows it and offers fight or flight.
// Reads and changes nothing of the character and saves nothing.
ScreenId encounter(Game& game);

// The exchange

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

// Victory and death

// A reward of experience or gold: the draw of 1 to 50, but at least 10.
constexpr float rewardFromDraw(float draw) { return draw <= 9 ? 10.0F : draw; }

// A gem is found on a draw of 60 to 75 out of 100.
constexpr bool findsGem(float gemDraw) { return gemDraw >= 60 && gemDraw <= 75; }

// Draws the rewards, saves the character as the fight left it, then shows and
// adds the rewards and counts one fight of the day down.
ScreenId victory(Game& game);

// Shows the death and saves the character with its 0 hit points.
ScreenId death(Game& game);

}  // namespace game
