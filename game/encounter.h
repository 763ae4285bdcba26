// The monster encounter: the opponent of one fight is drawn, and the player
// fights it or runs back to the town square.
#pragma once

#include <array>
#include <string_view>

#include "game/game.h"

namespace game {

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

}  // namespace game
