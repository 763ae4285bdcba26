// The shops' catalog lines as the screens must print them, written out here
// on their own so that the tests do not read them from the game's tables.
#pragma once

#include <array>
#include <string>

namespace game::testing {

inline const std::array<std::string, 15> kWeaponLines{
    "A) Stick..........................500", "B) Dagger.......................1.000",
    "C) Short Sword..................1,500", "D) Long Sword...................2,000",
    "E) Crossbow.....................2,500", "F) Long Bow.....................4,000",
    "G) Boomerang....................8,000", "H) Chakram.....................16,000",
    "I) Battle Axe..................32,000", "J) Scythe......................64,000",
    "K) Lance......................100,000", "L) Psi-Dagger.................150,000",
    "M) Psi-Sword..................500,000", "N) Night Sword..............1,000,000",
    "O) StormSword...............5,000,000",
};

inline const std::array<std::string, 15> kArmorLines{
    "A) Coat...........................500", "B) Wool Vest....................1.000",
    "C) Buckler......................1,500", "D) Small Shield.................2,000",
    "E) Medium Shield................2,500", "F) Large Shield.................4,000",
    "G) Chain Mail...................8,000", "H) Half Plate..................16,000",
    "I) Bronze Plate................32,000", "J) Full Plate..................64,000",
    "K) Battle Suit................100,000", "L) Psi-Shield.................150,000",
    "M) Psi-Plate..................500,000", "N) Night Armor..............1,000,000",
    "O) StormArmor...............5,000,000",
};

}  // namespace game::testing
