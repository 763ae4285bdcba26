/*
 * Plays the weapon shop and the armor shop with scripted keys and checks the screens, the records
 * in memory and the two saved files. Many test bodies serve both shops: a Twin gives the record
 * fields and texts of one shop, and a Row describes one item for sale. A purchase goes from the
 * shop front through ShopBuy, ShopCatalog and ShopConfirmation back to the front, which saves on
 * arrival, so a test that ends there can compare the files with memory. salePrice() is also tested
 * on its own, without a game.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "console/common/number_format.h"
#include "game/shop.h"
#include "game_fixture.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

// The two shops as the tests see them: which fields each works on and the
// texts that differ.
struct Twin {
  const char* name;
  ScreenId front;
  std::size_t index;  // into Row::names
  // The member pointers are applied as game.character.*shop.held, so one test line reads the
  // weapon in one shop and the armor in the other.
  std::string save::CharacterRecord::*held;
  // A purchase sets this to the base plus the item's bonus: a StormSword on strength 15 gives 15 +
  // 400 = 415.
  double save::CharacterRecord::*use;
  // A float, unlike the other numbers here, so the tests widen it to double before adding a bonus.
  float save::StatsRecord::*base;
  // The item's position in the catalog, from 1 for row A to 15 for row O, and 0 when nothing is
  // held.
  double save::StatsRecord::*number;
  double save::StatsRecord::*price;
  double save::StatsRecord::*bonus;
  std::string noItem;
  // Added to the base when nothing is held: 15 + 10 = 25 attack with fists, 9 + 5 = 14 defense
  // with bare skin.
  double noItemBonus;
  std::string refusal;
  std::string nothingToSell;
  std::string title;
};

const Twin kWeapons{"weapon shop",
                    ScreenId::WeaponShop,
                    0,
                    &save::CharacterRecord::weapon,
                    &save::CharacterRecord::attack,
                    &save::StatsRecord::strength,
                    &save::StatsRecord::weaponNumber,
                    &save::StatsRecord::weaponPrice,
                    &save::StatsRecord::weaponBonus,
                    " Fists",
                    10,
                    "The man refuses to sell you a weapon",
                    "What, are ya crazy? You ain't got no weapon to sell!",
                    " Weapons of War"};

const Twin kArmor{"armor shop",
                  ScreenId::ArmorShop,
                  1,
                  &save::CharacterRecord::armor,
                  &save::CharacterRecord::defense,
                  &save::StatsRecord::armorClass,
                  &save::StatsRecord::armorNumber,
                  &save::StatsRecord::armorPrice,
                  &save::StatsRecord::armorBonus,
                  " Skin",
                  5,
                  "The woman refuses to sell you any armor",
                  "What, are ya crazy? You ain't got no armor to sell!",
                  " Armor Hut"};

const std::vector<const Twin*> kTwins{&kWeapons, &kArmor};

struct Row {
  // Rows C and O use capitals and the others small letters, so the purchases also show that the
  // catalog takes either case.
  char key;
  double price;
  double bonus;
  double number;
  std::array<std::string, 2> names;  // weapon, armor
};

const Row kRowA{'a', 500, 10, 1, {" Club", " Coat"}};
const Row kRowB{'b', 1000, 15, 2, {" Dagger", " Wool Vest"}};
const Row kRowC{'C', 1500, 20, 3, {" Short Sword", " Buckler"}};
const Row kRowE{'e', 2500, 30, 5, {" Crossbow", " Medium Shield"}};
const Row kRowI{'i', 32000, 100, 9, {" Battle Axe", " Bronze Plate"}};
const Row kRowO{'O', 5000000, 400, 15, {" StormSword", " StormArmor"}};

class ShopTest : public GameFixture {
 protected:
  // The Wanderer with nothing held in this shop and a stale use value, which
  // a purchase must replace rather than add to.
  void emptyHanded(const Twin& shop, double gold) {
    game.character = wanderer();
    game.stats = wandererStats();
    // Only the name and the number of the held item are cleared; price and bonus keep the values
    // of wandererStats() until a row is chosen.
    game.character.*shop.held = shop.noItem;
    game.character.*shop.use = 999;
    game.stats.*shop.number = 0;
    game.character.gold = gold;
  }
  // Types the keys and plays on from the shop front until they run out, which run() reports as -1.
  // The records in memory carry over, so a second visit continues where the first one ended.
  int visit(const Twin& shop, const std::string& keys) {
    device.type(keys);
    return run(shop.front);
  }
  // The last screen recorded at a key wait with this text on the row.
  const console::Screen* recordedWith(int r, const std::string& text) const {
    const auto& screens = device.recordedScreens();
    for (auto it = screens.rbegin(); it != screens.rend(); ++it) {
      if (trimmed(it->rowText(r)) == text) return &*it;
    }
    return nullptr;
  }
  // Holds only if a save followed the last change to either record, which the return to the shop
  // front provides.
  void expectSavedAsInMemory() const {
    EXPECT_EQ(save::parseCharacter(folder.read("PLAYER.DAT")), game.character);
    EXPECT_EQ(save::parseStats(folder.read("statz.dat")), game.stats);
  }
};

TEST_F(ShopTest, PurchaseWithGoldExactlyThePriceAndOneGoldShort) {
  device.recordScreens(true);
  for (const Twin* shop : kTwins) {
    for (const Row* item : {&kRowA, &kRowC, &kRowO}) {
      const std::string& name = item->names[shop->index];
      SCOPED_TRACE(std::string(shop->name) + name);

      emptyHanded(*shop, item->price);
      EXPECT_EQ(visit(*shop, std::string("b") + item->key + "y"), -1);
      EXPECT_EQ(game.character.*shop->held, name);
      EXPECT_EQ(game.stats.*shop->number, item->number);
      // The stale 999 is replaced, not added to: a Club gives 15 + 10 = 25 attack and a Coat 9 +
      // 10 = 19 defense.
      EXPECT_EQ(game.character.*shop->use, static_cast<double>(game.stats.*shop->base) + item->bonus);
      EXPECT_EQ(game.character.gold, 0);
      EXPECT_EQ(game.stats.*shop->price, item->price);
      EXPECT_EQ(game.stats.*shop->bonus, item->bonus);
      expectSavedAsInMemory();

      emptyHanded(*shop, item->price - 1);
      const save::CharacterRecord before = game.character;
      // The extra space answers the <MORE> of the refusal screen.
      EXPECT_EQ(visit(*shop, std::string("b") + item->key + "y "), -1);
      const console::Screen* poor = recordedWith(3, "I'm sorry, but you don't seem to have enough gold.");
      ASSERT_NE(poor, nullptr);
      EXPECT_EQ(trimmed(poor->rowText(4)), "Please come back when you do.");
      EXPECT_EQ(trimmed(poor->rowText(10)), std::string(39, ' ') + "<MORE>");
      EXPECT_EQ(game.character, before);
      EXPECT_EQ(game.stats.*shop->number, 0);
      // Choosing the row sets price and bonus before the gold is checked, so both stay changed
      // although nothing was bought.
      EXPECT_EQ(game.stats.*shop->price, item->price);
      EXPECT_EQ(game.stats.*shop->bonus, item->bonus);
      expectSavedAsInMemory();
    }
  }
}

TEST_F(ShopTest, RowAArmorGivesTenWhereTheStartingCoatGivesOne) {
  emptyHanded(kArmor, 500);
  EXPECT_EQ(visit(kArmor, "bay"), -1);
  EXPECT_EQ(game.character.armor, " Coat");
  EXPECT_EQ(game.character.defense, 9 + 10);
  EXPECT_EQ(game.stats.armorBonus, 10);
  // The bought coat and the one the Wanderer starts with share a name but not a bonus, so defense
  // is 19 with the first and 10 with the second.
  EXPECT_EQ(wanderer().defense, 9 + 1);
}

TEST_F(ShopTest, TheConfirmationShowsThePriceWithoutSeparators) {
  struct Case {
    const Twin* shop;
    const Row* item;
    std::string line;
  };
  const std::vector<Case> cases{
      {&kWeapons, &kRowA, "Are you sure you wanna buy a Club for 500 ? [Y/N]"},
      {&kWeapons, &kRowB, "Are you sure you wanna buy a Dagger for 1000 ? [Y/N]"},
      {&kWeapons, &kRowO, "Are you sure you wanna buy a StormSword for 5000000 ? [Y/N]"},
      {&kArmor, &kRowB, "Are you sure you wanna buy a Wool Vest for 1000 ? [Y/N]"},
      {&kArmor, &kRowO, "Are you sure you wanna buy a StormArmor for 5000000 ? [Y/N]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // Even with no gold the confirmation appears, because the gold is checked only after the
    // answer.
    emptyHanded(*c.shop, 0);
    device.type(std::string("b") + c.item->key);
    EXPECT_EQ(runOne(c.shop->front), ScreenId::ShopBuy);
    EXPECT_EQ(runOne(ScreenId::ShopBuy), ScreenId::ShopCatalog);
    EXPECT_EQ(runOne(ScreenId::ShopCatalog), ScreenId::ShopConfirmation);
    // No key is left for the question, so the wait throws and the confirmation stays on the screen
    // for row(3) to read.
    EXPECT_THROW(runOne(ScreenId::ShopConfirmation), console::InputClosed);
    EXPECT_EQ(row(3), c.line);
  }
}

// Declining keeps the chosen row's price and bonus, and the shop front saves
// them; nothing is held, so the catalog opens again and there is nothing to
// sell.
TEST_F(ShopTest, ADeclinedPurchaseLeavesTheChosenPriceAndBonusInStatsFile) {
  device.recordScreens(true);
  for (const Twin* shop : kTwins) {
    SCOPED_TRACE(shop->name);
    emptyHanded(*shop, 100000);
    const save::CharacterRecord before = game.character;
    // b opens the catalog, e picks the row priced 2500 and n declines. With 100000 gold in hand,
    // only the answer stops the purchase.
    EXPECT_EQ(visit(*shop, "ben"), -1);
    EXPECT_EQ(game.character, before);
    EXPECT_EQ(game.stats.*shop->number, 0);
    const save::StatsRecord saved = save::parseStats(folder.read("statz.dat"));
    EXPECT_EQ(saved.*shop->price, kRowE.price);
    EXPECT_EQ(saved.*shop->bonus, kRowE.bonus);
    EXPECT_EQ(saved.*shop->number, 0);
    expectSavedAsInMemory();

    // b opens the catalog, x leaves it, s tries to sell and the space closes the reply, which ends
    // at the shop front.
    EXPECT_EQ(visit(*shop, "bxs "), -1);
    EXPECT_NE(recordedWith(21, "Which one do you want? (X to exit)"), nullptr);
    EXPECT_EQ(row(3), shop->title);  // back at the shop front
    const console::Screen* nothing = recordedWith(3, shop->nothingToSell);
    ASSERT_NE(nothing, nullptr);
    EXPECT_EQ(trimmed(nothing->rowText(10)), std::string(39, ' ') + "<MORE>");
    EXPECT_EQ(game.character, before);
  }
}

TEST_F(ShopTest, SellingRowOPaysHalfOfFiveMillion) {
  device.recordScreens(true);
  for (const Twin* shop : kTwins) {
    SCOPED_TRACE(shop->name);
    // The gold matches the price exactly, so the 2500000 found later comes from the sale alone.
    emptyHanded(*shop, 5000000);
    EXPECT_EQ(visit(*shop, "boy"), -1);
    EXPECT_EQ(game.character.gold, 0);
    EXPECT_EQ(visit(*shop, "sy"), -1);
    EXPECT_NE(recordedWith(3, "I'll buy that" + kRowO.names[shop->index] + " from ya for 2500000 gold. Deal? [Y/N]"),
              nullptr);
    EXPECT_EQ(game.character.gold, 2500000);
    EXPECT_EQ(game.character.*shop->held, shop->noItem);
    EXPECT_EQ(game.stats.*shop->number, 0);
    // The use value falls back to the empty-handed one: 15 + 10 = 25 attack or 9 + 5 = 14 defense.
    EXPECT_EQ(game.character.*shop->use, static_cast<double>(game.stats.*shop->base) + shop->noItemBonus);
    EXPECT_EQ(game.stats.*shop->price, kRowO.price);  // the sold item's values stay
    EXPECT_EQ(game.stats.*shop->bonus, kRowO.bonus);
    expectSavedAsInMemory();
  }
}

// A fresh character is refused a second item and is offered half of 500 for
// the one it starts with.
TEST_F(ShopTest, TheStartingClubAndCoatAreRefusedThenSoldFor250) {
  struct Case {
    const Twin* shop;
    std::string stillHeld;
    std::string offer;
    double useAfterSale;
  };
  const std::vector<Case> cases{
      // Fists give the attack the club gave (25); skin gives four more defense than the coat (10).
      {&kWeapons, "while you still have your Club.", "I'll buy that Club from ya for 250 gold. Deal? [Y/N]", 15 + 10},
      {&kArmor, "while you still have your Coat.", "I'll buy that Coat from ya for 250 gold. Deal? [Y/N]", 9 + 5},
  };
  device.recordScreens(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shop->name);
    game.character = wanderer();
    game.stats = wandererStats();
    const save::CharacterRecord before = game.character;
    const save::StatsRecord statsBefore = game.stats;
    // The refusal comes before a row can be chosen, so the stats stay as they were, price and
    // bonus included. This differs from a declined purchase, which keeps the chosen row's values.
    EXPECT_EQ(visit(*c.shop, "B "), -1);
    const console::Screen* refused = recordedWith(3, c.shop->refusal);
    ASSERT_NE(refused, nullptr);
    EXPECT_EQ(trimmed(refused->rowText(4)), c.stillHeld);
    EXPECT_EQ(trimmed(refused->rowText(10)), std::string(39, ' ') + "<MORE>");
    EXPECT_EQ(game.character, before);
    EXPECT_EQ(game.stats, statsBefore);

    EXPECT_EQ(visit(*c.shop, "SY"), -1);
    EXPECT_NE(recordedWith(3, c.offer), nullptr);
    // The 500 gold in hand plus half of the recorded price of 500.
    EXPECT_EQ(game.character.gold, 750);
    EXPECT_EQ(game.character.*c.shop->held, c.shop->noItem);
    EXPECT_EQ(game.stats.*c.shop->number, 0);
    EXPECT_EQ(game.character.*c.shop->use, c.useAfterSale);
    EXPECT_EQ(game.stats.*c.shop->price, 500);
    EXPECT_EQ(game.stats.*c.shop->bonus, statsBefore.*c.shop->bonus);
    expectSavedAsInMemory();
  }
}

TEST_F(ShopTest, ABoughtRowIIsHeldAndOffersHalfItsPrice) {
  device.recordScreens(true);
  for (const Twin* shop : kTwins) {
    const std::string& name = kRowI.names[shop->index];
    SCOPED_TRACE(name);
    emptyHanded(*shop, 32000);
    EXPECT_EQ(visit(*shop, "biy"), -1);
    EXPECT_EQ(game.stats.*shop->number, 9);
    // b is refused because the item is still held, the space closes that message, s brings up the
    // offer and n declines it.
    EXPECT_EQ(visit(*shop, "b sn"), -1);
    const console::Screen* refused = recordedWith(4, "while you still have your" + name + ".");
    EXPECT_NE(refused, nullptr);
    const console::Screen* offer = recordedWith(3, "I'll buy that" + name + " from ya for 16000 gold. Deal? [Y/N]");
    EXPECT_NE(offer, nullptr);
    EXPECT_EQ(game.character.*shop->held, name);  // declined: still held
    EXPECT_EQ(game.character.gold, 0);
  }
}

TEST_F(ShopTest, XOnTheCatalogGoesBackToTheShopFrontWhichSavesAgain) {
  for (const Twin* shop : kTwins) {
    for (const std::string exit : {"x", "X"}) {
      SCOPED_TRACE(std::string(shop->name) + " " + exit);
      emptyHanded(*shop, 500);
      device.type("b");
      EXPECT_EQ(runOne(shop->front), ScreenId::ShopBuy);
      EXPECT_EQ(runOne(ScreenId::ShopBuy), ScreenId::ShopCatalog);
      // z and F1 pick no row and leave the catalog open; the x or X after them ends it, and
      // keysLeft() shows that all three keys were read.
      device.type("z").press(console::extendedKey(console::scan::kF1)).type(exit);
      EXPECT_EQ(runOne(ScreenId::ShopCatalog), shop->front);
      EXPECT_EQ(device.keysLeft(), 0u);

      // The first arrival at the front has already saved. With both files removed, only the second
      // arrival can bring them back.
      std::filesystem::remove(folder / "PLAYER.DAT");
      std::filesystem::remove(folder / "statz.dat");
      device.type("l");
      EXPECT_EQ(runOne(shop->front), ScreenId::TownSquare);
      expectSavedAsInMemory();
    }
  }
}

TEST_F(ShopTest, TheShopFronts) {
  struct Case {
    const Twin* shop;
    std::string screen;
  };
  const std::string separator = "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
  const std::vector<Case> cases{
      {&kWeapons,
       "\n\n Weapons of War\n" + separator +
           "\n"
           "As you look aroound, you realize that this place has just what you need for\n"
           "your battles. You vow to buy the best weapon...If you can ever find a way\n"
           "to get enough money.\n"
           "\n"
           "\n"
           "A very muscular man approaches you and waits patiently for your decision.\n"
           "\n"
           "(B)uy a weapon\n"
           "(S)ell your weapon\n"
           "(L)eave the shop"},
      {&kArmor,
       "\n\n Armor Hut\n" + separator +
           "\n"
           "Looking around, you see suits of armor, as well as mismacthed pieces of\n"
           "armor. You quickly realize that if you ever get enouh dough, you could make\n"
           "it almost impossible for anyone to hurt you!\n"
           "\n"
           "\n"
           "A very slim woman approaches you and waits patiently for your decision.\n"
           "\n"
           "(B)uy some armor\n"
           "(S)ell your armor\n"
           "(L)eave the shop"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shop->name);
    game.character = wanderer();
    game.stats = wandererStats();
    // Without a key the front throws at its wait, after it has drawn the screen and saved; the
    // screen and file checks below depend on that order.
    EXPECT_THROW(runOne(c.shop->front), console::InputClosed);
    EXPECT_EQ(screenText(), c.screen);
    EXPECT_EQ(console.screen().at(5, 1).foreground, 2);
    EXPECT_EQ(console.screen().at(10, 1).foreground, 10);
    // Row 12, column 2 is the key letter B in "(B)uy".
    EXPECT_EQ(console.screen().at(12, 2).foreground, 13);
    expectSavedAsInMemory();
  }
}

TEST_F(ShopTest, TheCatalogs) {
  // Each shop's catalog as the player sees it: the lines the hidden price
  // lists and the end-to-end journeys also show.
  const std::string weapons =
      "\n\n"
      "A) Stick..........................500\n"
      "B) Dagger.......................1.000\n"
      "C) Short Sword..................1,500\n"
      "D) Long Sword...................2,000\n"
      "E) Crossbow.....................2,500\n"
      "F) Long Bow.....................4,000\n"
      "G) Boomerang....................8,000\n"
      "H) Chakram.....................16,000\n"
      "I) Battle Axe..................32,000\n"
      "J) Scythe......................64,000\n"
      "K) Lance......................100,000\n"
      "L) Psi-Dagger.................150,000\n"
      "M) Psi-Sword..................500,000\n"
      "N) Night Sword..............1,000,000\n"
      "O) StormSword...............5,000,000\n"
      "\n\nYou have 500 gold.\nWhich one do you want? (X to exit)";
  const std::string armor =
      "\n\n"
      "A) Coat...........................500\n"
      "B) Wool Vest....................1.000\n"
      "C) Buckler......................1,500\n"
      "D) Small Shield.................2,000\n"
      "E) Medium Shield................2,500\n"
      "F) Large Shield.................4,000\n"
      "G) Chain Mail...................8,000\n"
      "H) Half Plate..................16,000\n"
      "I) Bronze Plate................32,000\n"
      "J) Full Plate..................64,000\n"
      "K) Battle Suit................100,000\n"
      "L) Psi-Shield.................150,000\n"
      "M) Psi-Plate..................500,000\n"
      "N) Night Armor..............1,000,000\n"
      "O) StormArmor...............5,000,000\n"
      "\n\nYou have 500 gold.\nWhich one do you want? (X to exit)";
  struct Case {
    const Twin* shop;
    const std::string* screen;
  };
  for (const Case& c : {Case{&kWeapons, &weapons}, Case{&kArmor, &armor}}) {
    SCOPED_TRACE(c.shop->name);
    emptyHanded(*c.shop, 500);
    device.type("b");
    EXPECT_EQ(runOne(c.shop->front), ScreenId::ShopBuy);
    EXPECT_EQ(runOne(ScreenId::ShopBuy), ScreenId::ShopCatalog);
    EXPECT_THROW(runOne(ScreenId::ShopCatalog), console::InputClosed);
    // The text is compared character by character, dots and digit separators included. The items
    // fill rows 3 to 17, the gold stands on row 20 and the question on row 21.
    EXPECT_EQ(screenText(), *c.screen);
    EXPECT_EQ(console.screen().at(3, 1).foreground, 10);
  }
}

// Sale prices from an edited statz.dat: every price inside the 32-bit range
// gives what 32-bit arithmetic gives; prices beyond it are halved without
// overflow.
TEST(SalePrice, HalvesTheRoundedPriceWithoutOverflow) {
  struct Case {
    double price;
    double offer;
  };
  // Inside the 32-bit range the price is first rounded to a whole number, then halved with the
  // fraction dropped: 501.5 becomes 502 and pays 251, 500.5 becomes 500 and pays 250, and 501 also
  // pays 250.
  const std::vector<Case> cases{
      {500, 250},
      {5000000, 2500000},
      {501, 250},
      {500.4, 250},
      {500.5, 250},  // halves round to even
      {501.5, 251},
      {-1000, -500},
      {-1001, -500},  // the remainder is dropped towards zero
      {0, 0},
      {2147483647, 1073741823},
      {-2147483648.0, -1073741824},
      {2147483647.4, 1073741823},
      {2147483647.6, 1073741824},  // rounds to 2^31, beyond the range
      {2147483648.0, 1073741824},
      {-2147483649.0, -1073741824},
      {1e300, 5e299},
      {-1e300, -5e299},
      {DBL_MAX, 8.988465674311579e307},
      {-DBL_MAX, -8.988465674311579e307},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.price));
    EXPECT_EQ(salePrice(c.price), c.offer);
  }
  // Every whole price of a sample across the 32-bit range, against 32-bit
  // arithmetic itself.
  for (std::int64_t price = INT32_MIN; price <= INT32_MAX; price += 65537) {
    const auto whole = static_cast<std::int32_t>(price);
    ASSERT_EQ(salePrice(static_cast<double>(whole)), static_cast<double>(whole / 2)) << price;
  }
}

TEST_F(ShopTest, AnEditedHugeOrNegativePriceIsOfferedAndPaid) {
  struct Case {
    const Twin* shop;
    // Written in the file's own notation, where D marks the exponent: 1D+300 is 1e300.
    std::string priceInFile;
    // Includes the spaces around the number: a positive one has a space where a negative one has
    // its minus, and both are followed by a space.
    std::string offerShown;
    double goldAfter;  // the Wanderer's 500 and the offer, added as the game adds them
  };
  device.recordScreens(true);
  // In a double the 500 gold vanishes beside a huge offer, so 5e299 + 500 is still 5e299. With
  // smaller offers it shows: 1073741824 + 500 = 1073742324, and -500 + 500 = 0.
  const std::vector<Case> cases{
      {&kWeapons, "1D+300", " 5D+299 ", 5e299},
      {&kArmor, "1.79769313486231D+308", " 8.98846567431155D+307 ", 8.98846567431155e307},
      {&kWeapons, "2147483648", " 1073741824 ", 1073742324},
      {&kArmor, "-1001", "-500 ", 0},
      {&kWeapons, "-1D+20", "-5D+19 ", -5e19},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.priceInFile);
    // Both files are written first, then statz.dat is replaced by hand, so that the edited price
    // reaches the game through loadCharacter() like any saved value.
    saveCharacter(wanderer(), wandererStats());
    const bool weapon = c.shop == &kWeapons;
    // The weapon price stands before the armor price; the shop that is not visited keeps 500.
    folder.write("statz.dat", "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1," +
                               (weapon ? c.priceInFile + ",500" : "500," + c.priceInFile) + ",10,1\r\n");
    files.loadCharacter(game.character, game.stats);
    const std::string offer =
        "I'll buy that" + game.character.*c.shop->held + " from ya for" + c.offerShown + "gold. Deal? [Y/N]";
    EXPECT_EQ(visit(*c.shop, "sy"), -1);
    EXPECT_NE(recordedWith(3, offer), nullptr);
    EXPECT_EQ(game.character.gold, c.goldAfter);
    EXPECT_EQ(game.character.*c.shop->held, c.shop->noItem);
    // The extreme values must also survive being written out and parsed again.
    expectSavedAsInMemory();
  }
}

}  // namespace
}  // namespace game::testing
