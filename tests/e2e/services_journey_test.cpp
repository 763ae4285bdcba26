// The town's services in a real terminal: healing, the bank (a deposit, a
// withdrawal and a gem sale) and a sale and a purchase in both shops, with
// the save files checked after each place that saves.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/catalogs.h"
#include "journey.h"

namespace e2e {
namespace {

std::string n(long long value) { return std::to_string(value); }

// The two shops, as their screens and rules differ.
struct Shop {
  const char* townKey;
  const char* title;
  std::array<const char*, 3> description;
  const char* keeper;
  const char* buyLabel;
  const char* sellLabel;
  const char* refusal;
  const game::Catalog* catalog;  // its lines are pinned by the shop's unit test
  // Pointers to members let one routine change the weapon fields for one shop and the armor fields
  // for the other. In hero.*shop.held, shop.held is taken first and then picks the field of hero.
  std::string SavedCharacter::*held;
  long long SavedCharacter::*value;  // attack or defense
  long long SavedCharacter::*base;   // strength or armor class
  long long SavedCharacter::*number;
  long long SavedCharacter::*price;
  long long SavedCharacter::*bonus;
  const char* nothingHeld;
  long long bareBonus;  // what bare fists or skin add to the base
  // Stored names begin with a space, so screen texts put them straight after a word: "buy a" and "
  // Dagger" give "buy a Dagger".
  const char* rowB;     // the stored names of catalog rows B and C
  const char* rowC;
};

// shopping writes the prices and bonuses of rows B and C as plain numbers, 1000 with 15 and 1500
// with 20, so both catalogs must agree on them.
const Shop kShops[] = {
    {"w",
     " Weapons of War ",
     {"As you look aroound, you realize that this place has just what you need for",
      "your battles. You vow to buy the best weapon...If you can ever find a way ", "to get enough money."},
     "A very muscular man approaches you and waits patiently for your decision.",
     "(B)uy a weapon",
     "(S)ell your weapon",
     "The man refuses to sell you a weapon",
     &game::weaponCatalog,
     &SavedCharacter::weapon,
     &SavedCharacter::attack,
     &SavedCharacter::strength,
     &SavedCharacter::weaponNumber,
     &SavedCharacter::weaponPrice,
     &SavedCharacter::weaponBonus,
     " Fists",
     10,
     " Dagger",
     " Short Sword"},
    {"a",
     " Armor Hut ",
     {"Looking around, you see suits of armor, as well as mismacthed pieces of",
      "armor. You quickly realize that if you ever get enouh dough, you could make",
      "it almost impossible for anyone to hurt you!"},
     "A very slim woman approaches you and waits patiently for your decision.",
     "(B)uy some armor",
     "(S)ell your armor",
     "The woman refuses to sell you any armor",
     &game::armorCatalog,
     &SavedCharacter::armor,
     &SavedCharacter::defense,
     &SavedCharacter::armorClass,
     &SavedCharacter::armorNumber,
     &SavedCharacter::armorPrice,
     &SavedCharacter::armorBonus,
     " Skin",
     5,
     " Wool Vest",
     " Buckler"},
};

// Walks through the services while hero, passed by reference, carries the character the game
// should now have. healing, banking and shopping start and end at the town square and update hero
// along with each step, so that the next check compares with the new values. A failed ASSERT
// leaves only the method it stands in, which is why the calls are wrapped in
// ASSERT_NO_FATAL_FAILURE.
class Services : public Journey {
 protected:
  // Two visits: the first must heal and save, the second must do neither. hero has to come in
  // wounded, or the first visit would meet the refusal meant for the second.
  void healing(const TmuxSession& game, SavedCharacter& hero) {
    // Half the missing points, rounded down by whole-number division: with 5 of 20 left, 15 are
    // missing and the cost is 7. It is taken before hero changes, since afterwards the difference
    // is 0.
    const long long cost = (hero.maxHitPoints - hero.hitPoints) / 2;
    game.type("h");
    ASSERT_TRUE(game.waitForScreen({"", "", " House o' Healin'", kShortSeparator, "What can we do ya' fer?", "",
                                    "  (H)eal me wounds matey!", "  (Q)uit the House o' Healin", "",
                                    "  It'll cost " + n(cost) + " gold to heal you.",
                                    "  You have " + n(hero.gold) + " gold on ya.", "  Well?"}))
        << game.pane();
    // One snapshot serves all the colour checks here. Rows and columns count from 1: the healing
    // choice is the seventh line above, with two leading blanks, and is looked up at row 7, column
    // 3.
    const std::vector<PaneRow> colours = game.cells();
    EXPECT_TRUE(withPane(titleBarIs(colours, " House o' Healin' ", 13), game));
    EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
    EXPECT_TRUE(withPane(menuLineIs(colours, 7, 3, "(H)eal me wounds matey!"), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 8, 3, "(Q)uit the House o' Healin"), game));
    for (const int row : {10, 11, 12}) EXPECT_TRUE(inColour(colours, row, 1, 80, 10));
    const FolderStamps unhealed = stamps();

    game.type("h");
    const long long healed = hero.maxHitPoints - hero.hitPoints;
    ASSERT_TRUE(game.waitForScreen(
        withMoreAt({"", "", " " + n(healed) + " Hit Points have been healed. You feel g-r-r-reat!"}, 5)))
        << game.pane();
    hero.hitPoints = hero.maxHitPoints;
    hero.gold -= cost;
    EXPECT_TRUE(savedAs(hero)) << "after the healing";
    EXPECT_NE(stamps(), unhealed);
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));

    // Whole again: turned away, nothing written.
    const FolderStamps whole = stamps();
    game.type("h");
    ASSERT_TRUE(game.waitForScreen(
        withMoreAt({"", "", "What, are ya daft? There ain't nuttin wrong wit' ya! Get outta here!"}, 5)))
        << game.pane();
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
    // Contents could not show this, as saving the same character again would leave the same bytes.
    EXPECT_EQ(stamps(), whole);
  }

  // The order matters: the refusal needs an empty account, and the withdrawal needs the deposit
  // before it. Each dealing ends back at the bank's menu, with hero already updated when awaitBank
  // gets it.
  void banking(const TmuxSession& game, SavedCharacter& hero) {
    game.type("b");
    ASSERT_NO_FATAL_FAILURE(awaitBank(game, hero));
    const std::vector<PaneRow> colours = game.cells();
    EXPECT_TRUE(withPane(titleBarIs(colours, " First and Last Bank of MossGlen "), game));
    EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
    EXPECT_TRUE(withPane(menuLineIs(colours, 7, 3, "(D)eposit cash"), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 8, 3, "(W)ithdraw cash"), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 9, 3, "(S)ell some gems"), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 10, 3, "(L)eave the bank"), game));

    // Nothing in the bank yet: the withdrawal is refused.
    game.type("w");
    // The test sets no bankGold, so this rests on the example character having none.
    ASSERT_TRUE(
        game.waitForScreen(withMoreAt({"", "", " First and Last Bank of MossGlen", kShortSeparator,
                                       "'I'm sorry, but you don't have an account with us', says the young clerk."},
                                      10)))
        << game.pane();
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitBank(game, hero));

    // A deposit of 500.
    game.type("d");
    ASSERT_TRUE(game.waitForScreen({"", "", " Stashin' the Cash", kShortSeparator,
                                    "Gold on hand: " + n(hero.gold) + "    Gold in bank: " + n(hero.bankGold), "",
                                    "How much of your " + n(hero.gold) + " would you like to deposit?",
                                    "(1 for all of it, 0 to abort)"}))
        << game.pane();
    EXPECT_TRUE(withPane(titleBarIs(game.cells(), " Stashin' the Cash "), game));
    EXPECT_TRUE(inColour(game.cells(), 5, 1, 80, 2));
    EXPECT_TRUE(inColour(game.cells(), 7, 1, 80, 10));
    showEvidence("The bank's deposit screen", game.pane());
    // The amount shows on row 10, under eight lines of prompt and a blank one. It must not be 1,
    // which this screen takes as all the gold.
    ASSERT_NO_FATAL_FAILURE(enterAmount(game, "500", 10));
    // The gold line still shows the figures from before the deposit, so hero changes only after
    // this screen has been checked.
    ASSERT_TRUE(
        game.waitForScreen(withMoreAt({"", "", " Stashin' the Cash", kShortSeparator,
                                       "Gold on hand: " + n(hero.gold) + "    Gold in bank: " + n(hero.bankGold), "",
                                       "How much of your " + n(hero.gold) + " would you like to deposit?",
                                       "(1 for all of it, 0 to abort)", "", "500", "Done!"},
                                      10)))
        << game.pane();
    showEvidence("The deposit done", game.pane());
    hero.gold -= 500;
    hero.bankGold += 500;
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitBank(game, hero));
    showEvidence("PLAYER.DAT after the deposit", folder.read("PLAYER.DAT"));

    // A withdrawal of 200.
    game.type("w");
    // With 1993 gold left by the healing and 500 of it deposited, this shows 1493 on hand and 500
    // in the bank. The gap between the figures is one space here but four on the deposit screen.
    const std::vector<std::string> withdrawal = {"",
                                                 "",
                                                 " Pocketin' the Loot",
                                                 kShortSeparator,
                                                 "Gold on hand: " + n(hero.gold) + " Gold in bank: " + n(hero.bankGold),
                                                 "",
                                                 "How much would you like to withdraw?",
                                                 "(1 for all of it, 0 to abort)"};
    ASSERT_TRUE(game.waitForScreen(withdrawal)) << game.pane();
    EXPECT_TRUE(withPane(titleBarIs(game.cells(), " Pocketin' the Loot "), game));
    ASSERT_NO_FATAL_FAILURE(enterAmount(game, "200", 10));
    std::vector<std::string> withdrawn = withdrawal;
    withdrawn.insert(withdrawn.end(), {"", "200", "Done!"});
    ASSERT_TRUE(game.waitForScreen(withMoreAt(withdrawn, 10))) << game.pane();
    hero.gold += 200;
    hero.bankGold -= 200;
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitBank(game, hero));

    // One gem sold, for 20 gold.
    game.type("s");
    const std::vector<std::string> gemSale = {"",
                                              "",
                                              " For Sale - Cheap",
                                              kShortSeparator,
                                              "Gems on hand: " + n(hero.gems),
                                              "",
                                              "We buy gems for 20 gold each.",
                                              "How many of your gems would you like to sell?",
                                              "(0 to abort)"};
    ASSERT_TRUE(game.waitForScreen(gemSale)) << game.pane();
    EXPECT_TRUE(withPane(titleBarIs(game.cells(), " For Sale - Cheap "), game));
    // Here 1 means one gem, as this prompt offers no answer for all. It is also a line longer than
    // the other two prompts, so the amount shows on row 11.
    ASSERT_NO_FATAL_FAILURE(enterAmount(game, "1", 11));
    std::vector<std::string> sold = gemSale;
    sold.insert(sold.end(), {"", "1", "Done!"});
    ASSERT_TRUE(game.waitForScreen(withMoreAt(sold, 10))) << game.pane();
    hero.gems -= 1;
    hero.gold += 20;
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitBank(game, hero));

    game.type("l");
    ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  }

  // Waits for the shop front, which saves on every arrival.
  void awaitShopFront(const TmuxSession& game, const Shop& shop, const SavedCharacter& hero) const {
    // The title ends in a space, which the expected screen row leaves out; shopping uses the full
    // title for its colour check.
    const std::string title = shop.title;
    ASSERT_TRUE(game.waitForScreen({"", "", title.substr(0, title.size() - 1), kLongSeparator, shop.description[0],
                                    shop.description[1], shop.description[2], "", "", shop.keeper, "", shop.buyLabel,
                                    shop.sellLabel, "(L)eave the shop"}))
        << game.pane();
    EXPECT_TRUE(savedAs(hero)) << "on arriving at the shop\n" << game.pane();
  }

  // A refused purchase, the sale of what is held and a purchase of row B.
  void shopping(const TmuxSession& game, const Shop& shop, SavedCharacter& hero) {
    // hero must hold an item on entry, as the refusal and the sale both need one, and must have at
    // least 1000 gold once it is sold.
    game.type(shop.townKey);
    ASSERT_NO_FATAL_FAILURE(awaitShopFront(game, shop, hero));
    const std::vector<PaneRow> colours = game.cells();
    EXPECT_TRUE(withPane(titleBarIs(colours, shop.title, 10, 75), game));
    for (const int row : {5, 6, 7}) EXPECT_TRUE(inColour(colours, row, 1, 80, 2));
    EXPECT_TRUE(inColour(colours, 10, 1, 80, 10));
    EXPECT_TRUE(withPane(menuLineIs(colours, 12, 1, shop.buyLabel), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 13, 1, shop.sellLabel), game));
    EXPECT_TRUE(withPane(menuLineIs(colours, 14, 1, "(L)eave the shop"), game));

    // One thing at a time: no purchase while one is held.
    game.type("b");
    ASSERT_TRUE(
        game.waitForScreen(withMoreAt({"", "", shop.refusal, "while you still have your" + hero.*shop.held + "."}, 10)))
        << game.pane();
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitShopFront(game, shop, hero));

    // The sale, for half the price paid.
    game.type("s");
    // Rounded down like the healing cost. The 250 in the test's final sum means a stored price of
    // 500 or 501.
    const long long offer = hero.*shop.price / 2;
    ASSERT_TRUE(game.waitForScreen(
        {"", "", "I'll buy that" + hero.*shop.held + " from ya for " + n(offer) + " gold. Deal? [Y/N]"}))
        << game.pane();
    game.type("y");
    hero.*shop.held = shop.nothingHeld;
    // The sale resets the name, the number and the value but not the price and bonus, which stay
    // those of the sold item until a catalog row is chosen.
    hero.*shop.number = 0;
    // The bare bonus takes the place of the item's: strength + 10 for fists, armor class + 5 for
    // skin.
    hero.*shop.value = hero.*shop.base + shop.bareBonus;
    hero.gold += offer;
    ASSERT_NO_FATAL_FAILURE(awaitShopFront(game, shop, hero));

    // The catalog; row C chosen and declined, which still keeps its price
    // and bonus; then row B bought.
    game.type("b");
    // Built with the gold on hand after the sale. The same list is expected again after the
    // declined purchase, which holds because declining costs nothing.
    std::vector<std::string> catalog = {"", ""};
    for (const game::CatalogItem& item : *shop.catalog) catalog.emplace_back(item.menuLine);
    catalog.insert(catalog.end(),
                   {"", "", "You have " + n(hero.gold) + " gold.", "Which one do you want? (X to exit)"});
    ASSERT_TRUE(game.waitForScreen(catalog)) << game.pane();
    for (int row = 3; row <= 21; ++row) EXPECT_TRUE(inColour(game.cells(), row, 1, 80, 10));
    showEvidence(std::string("The catalog of") + shop.title, game.pane());
    game.type("c");
    ASSERT_TRUE(
        game.waitForScreen({"", "", std::string("Are you sure you wanna buy a") + shop.rowC + " for 1500 ? [Y/N]"}))
        << game.pane();
    game.type("n");
    hero.*shop.price = 1500;
    hero.*shop.bonus = 20;
    ASSERT_NO_FATAL_FAILURE(awaitShopFront(game, shop, hero));
    showEvidence(std::string("statz.dat after a declined purchase at the") + shop.title, folder.read("statz.dat"));
    game.type("b");
    ASSERT_TRUE(game.waitForScreen(catalog)) << game.pane();
    game.type("b");
    ASSERT_TRUE(
        game.waitForScreen({"", "", std::string("Are you sure you wanna buy a") + shop.rowB + " for 1000 ? [Y/N]"}))
        << game.pane();
    game.type("y");
    hero.gold -= 1000;
    hero.*shop.held = shop.rowB;
    // Counted from the base again, not from the bare value: a Dagger gives strength + 15, not
    // strength + 10 + 15.
    hero.*shop.value = hero.*shop.base + 15;
    hero.*shop.number = 2;
    // Replaces the 1500 and 20 left behind by the declined row C.
    hero.*shop.price = 1000;
    hero.*shop.bonus = 15;
    ASSERT_NO_FATAL_FAILURE(awaitShopFront(game, shop, hero));
    showEvidence(std::string("The files after a purchase at the") + shop.title,
                 folder.read("PLAYER.DAT") + folder.read("statz.dat"));

    game.type("l");
    ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  }
};

TEST_F(Services, HealingTheBankAndBothShops) {
  SavedCharacter hero;
  hero.hitPoints = 5;
  hero.maxHitPoints = 20;
  // Enough for both purchases: 1963 gold is on hand before the first and 1213 before the second,
  // each time counting the sale just made.
  hero.gold = 2000;
  hero.gems = 3;
  saveGame(hero);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));

  ASSERT_NO_FATAL_FAILURE(healing(game, hero));
  ASSERT_NO_FATAL_FAILURE(banking(game, hero));
  for (const Shop& shop : kShops) {
    SCOPED_TRACE(shop.title);
    ASSERT_NO_FATAL_FAILURE(shopping(game, shop, hero));
  }
  // Healing, deposit, withdrawal and gem, then a sale and a purchase in each shop, which leaves
  // 213. Written as plain numbers, it also pins the cost and offers that the methods work out from
  // hero.
  EXPECT_EQ(hero.gold, 2000 - 7 - 500 + 200 + 20 + 250 - 1000 + 250 - 1000);

  ASSERT_NO_FATAL_FAILURE(quit(game));
  // Checked once the game has ended, so that a wrong save on the way out would show too.
  EXPECT_TRUE(savedAs(hero));
}

}  // namespace
}  // namespace e2e
