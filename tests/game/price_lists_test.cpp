/*
 * Covers the two price lists that the town square opens with the keys 1 and 2. They print the same
 * catalog rows as the shops, wait for one key and return to the town square. One test plays each
 * list alone with different kinds of keys, the other goes through the town square with run(). Both
 * end by finding the test folder empty, which shows that nothing was saved on the way.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/catalogs.h"
#include "game/price_lists.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

class PriceListsTest : public GameFixture {};

// 75 characters: "-=" 37 times, then "-".
const std::string kLongSeparator = "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";

struct ListCase {
  ScreenId list;
  std::string title;
  const Catalog* catalog;  // the shop's, whose catalog screen shop_test pins line for line
};

TEST_F(PriceListsTest, AnyKeyLeavesEitherListAndNoFileIsWritten) {
  const std::vector<ListCase> lists{
      {ScreenId::WeaponList, " Weapon List", &weaponCatalog},
      {ScreenId::ArmorList, " Armor List", &armorCatalog},
  };
  // A letter, a digit, Enter, Escape and an extended key stand for the kinds of input that must
  // close a list.
  const std::vector<console::KeyText> keys{"z", "1", "\r", "\x1b", console::extendedKey(console::scan::kDown)};
  game.character = wanderer();
  game.stats = wandererStats();
  for (const ListCase& list : lists) {
    for (const console::KeyText& key : keys) {
      SCOPED_TRACE(list.title + " key " + std::to_string(static_cast<unsigned char>(key.back())));
      device.press(key);
      EXPECT_EQ(runOne(list.list), ScreenId::TownSquare);
      EXPECT_EQ(device.keysLeft(), 0u);
      EXPECT_EQ(row(1), "");
      EXPECT_EQ(row(2), "");
      EXPECT_EQ(row(3), list.title);
      EXPECT_EQ(row(4), kLongSeparator);
      // The 15 catalog entries fill rows 5 to 19, from A to O, which puts the prompt on row 20.
      for (int i = 0; i < 15; ++i) EXPECT_EQ(row(5 + i), (*list.catalog)[static_cast<std::size_t>(i)].menuLine);
      EXPECT_EQ(row(20), std::string(39, ' ') + "<MORE>");
      EXPECT_EQ(row(21), "");
      EXPECT_EQ(console.screen().at(5, 1).foreground, 10);
      EXPECT_EQ(console.screen().at(5, 1).background, 0);
      EXPECT_EQ(console.screen().at(3, 2).background, 9);
    }
  }
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(PriceListsTest, TheTownSquaresHiddenKeysOpenTheLists) {
  game.character = wanderer();
  device.recordScreens(true);
  // A space closes each list after its digit has opened it; then the keys run out in the town
  // square and run() returns -1.
  device.type("1 2 ");
  EXPECT_EQ(run(ScreenId::TownSquare), -1);
  // Waits: town square, weapon list, town square, armor list.
  const auto& screens = device.recordedScreens();
  ASSERT_GE(screens.size(), 4u);
  EXPECT_EQ(screens[1].rowText(3).substr(0, 13), " Weapon List ");
  EXPECT_EQ(screens[1].rowText(5).substr(0, 37), "A) Stick..........................500");
  EXPECT_EQ(screens[3].rowText(3).substr(0, 12), " Armor List ");
  EXPECT_EQ(screens[3].rowText(19).substr(0, 37), "O) StormArmor...............5,000,000");
  EXPECT_EQ(row(3), " Town Square");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace
}  // namespace game::testing
