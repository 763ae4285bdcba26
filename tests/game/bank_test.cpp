/*
 * Plays the bank's screens with scripted keys and compares what comes out in three places: the
 * amounts in game.character, the text and colours on the console, and PLAYER.DAT. A deposit,
 * withdrawal or gem sale changes the character in memory and leads back to the bank screen, which
 * saves on arrival and then waits for its menu key. The tests therefore run a transaction first,
 * check memory, and run the bank screen before they read the file. A script that is too short ends
 * in InputClosed, and keysLeft() shows one that is too long.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bank.h"
#include "game_fixture.h"
#include "save/game_files.h"

namespace game::testing {
namespace {

class BankTest : public GameFixture {
 protected:
  // Replaces the whole character before it sets the three amounts, so nothing a former case did to
  // the character carries over into the next one.
  void holding(double gold, double bankGold, double gems) {
    game.character = wanderer();
    game.character.gold = gold;
    game.character.bankGold = bankGold;
    game.character.gems = gems;
  }
};

// Serves both the key that starts a case and the key that opens the next screen. Any key other
// than d and w gives the gem sale, so a mistyped key in a case is not caught here.
ScreenId screenOf(char key) {
  return key == 'd' ? ScreenId::Deposit : key == 'w' ? ScreenId::Withdrawal : ScreenId::GemSale;
}

struct Transaction {
  const char* name;
  double gold, bankGold, gems;  // before
  char key;                     // d, w or s
  std::string typed;
  double goldAfter, bankGoldAfter, gemsAfter;
  std::string lineUnderField;  // "" when the entry aborts without a prompt
  char nextLook;               // the transaction screen opened afterwards to read the amounts
  std::string amountsShown;    // row 5 of that screen
};

const std::string kBelowNothing = "'I'm sorry, but that's less than nothing', says the young clerk.";
const std::string kNotThatMuchOnHand = "'I'm sorry, but you don't have that much money on you', says the young clerk.";
const std::string kNotThatMuchInBank = "'I'm sorry, but you don't have that much in the bank', says the young clerk.";
const std::string kNotThatManyGems = "'I'm sorry, but you don't have that many gems on you', says the young clerk.";
const std::string kWholeGems = "'I'm sorry, but we only buy whole gems', says the young clerk.";

// Each transaction, then the bank screen (which saves), then a transaction
// screen that shows the amounts: PLAYER.DAT must hold what it shows.
TEST_F(BankTest, EachTransactionMovesTheAmountAndTheNextScreenShowsWhatWasSaved) {
  // At the two gold screens 1 means everything, so with 0.5 on hand an entry of 1 is accepted and
  // leaves 0 and 40.5. At the gem sale 1 is one gem: 3 become 2 and the gold rises by 20 to 520.
  // The fractions used (.25, .5) are exact in a double, which lets the amounts be compared with
  // EXPECT_EQ. A case that empties an amount must look at it through a screen that does not need
  // it, since a deposit without gold is refused before the amounts are shown: "deposit all" looks
  // through w.
  const std::vector<Transaction> cases{
      {"deposit all", 500, 40, 0, 'd', "1", 0, 540, 0, "Done!", 'w',
       "Gold on hand: 0 Gold in bank: 540"},
      {"deposit abort", 500, 40, 0, 'd', "0", 500, 40, 0, "", 'd',
       "Gold on hand: 500    Gold in bank: 40"},
      {"deposit 200", 500, 40, 0, 'd', "200", 300, 240, 0, "Done!", 'd',
       "Gold on hand: 300    Gold in bank: 240"},
      {"deposit 2.5", 500, 40, 0, 'd', "2.5", 497.5, 42.5, 0, "Done!", 'd',
       "Gold on hand: 497.5    Gold in bank: 42.5"},
      {"deposit every piece typed out", 500, 40, 0, 'd', "500", 0, 540, 0, "Done!", 'w',
       "Gold on hand: 0 Gold in bank: 540"},
      {"deposit negative", 500, 40, 0, 'd', "-5", 500, 40, 0, kBelowNothing, 'd',
       "Gold on hand: 500    Gold in bank: 40"},
      {"deposit too much", 500, 40, 0, 'd', "500.5", 500, 40, 0, kNotThatMuchOnHand, 'd',
       "Gold on hand: 500    Gold in bank: 40"},
      {"deposit of one piece is all", 0.5, 40, 0, 'd', "1", 0, 40.5, 0, "Done!", 'w',
       "Gold on hand: 0 Gold in bank: 40.5"},
      {"withdraw all", 500, 40, 0, 'w', "1", 540, 0, 0, "Done!", 'd',
       "Gold on hand: 540    Gold in bank: 0"},
      {"withdraw abort", 500, 40, 0, 'w', "0", 500, 40, 0, "", 'w',
       "Gold on hand: 500 Gold in bank: 40"},
      {"withdraw 15", 500, 40, 0, 'w', "15", 515, 25, 0, "Done!", 'w',
       "Gold on hand: 515 Gold in bank: 25"},
      {"withdraw a fraction", 500, 40, 0, 'w', ".25", 500.25, 39.75, 0, "Done!", 'w',
       "Gold on hand: 500.25 Gold in bank: 39.75"},
      {"withdraw negative", 500, 40, 0, 'w', "-40", 500, 40, 0, kBelowNothing, 'w',
       "Gold on hand: 500 Gold in bank: 40"},
      {"withdraw too much", 500, 40, 0, 'w', "41", 500, 40, 0, kNotThatMuchInBank, 'w',
       "Gold on hand: 500 Gold in bank: 40"},
      {"sell one gem", 500, 40, 3, 's', "1", 520, 40, 2, "Done!", 's',
       "Gems on hand: 2"},
      {"sell all gems", 500, 40, 3, 's', "3", 560, 40, 0, "Done!", 'd',
       "Gold on hand: 560    Gold in bank: 40"},
      {"sell abort", 500, 40, 3, 's', "0", 500, 40, 3, "", 's',
       "Gems on hand: 3"},
      {"sell negative", 500, 40, 3, 's', "-1", 500, 40, 3, kBelowNothing, 's',
       "Gems on hand: 3"},
      {"sell part of a gem", 500, 40, 3, 's', "1.5", 500, 40, 3, kWholeGems, 's',
       "Gems on hand: 3"},
      {"sell more gems than held", 500, 40, 3, 's', "4", 500, 40, 3, kNotThatManyGems, 's',
       "Gems on hand: 3"},
  };
  for (const Transaction& c : cases) {
    SCOPED_TRACE(c.name);
    holding(c.gold, c.bankGold, c.gems);
    // An abort goes straight back to the bank, while every other outcome here stops at <MORE> and
    // takes one more key. The extra blank is typed only for those, as after an abort it would stay
    // unread and fail the keysLeft() check.
    const bool prompted = !c.lineUnderField.empty();
    device.type(c.typed + "\r" + (prompted ? " " : ""));
    EXPECT_EQ(runOne(screenOf(c.key)), ScreenId::Bank);
    EXPECT_EQ(device.keysLeft(), 0u);
    if (prompted) {
      // The gem sale has a line for the price, which puts its field on row 11 instead of 10. The
      // answer stands one row below the field, but <MORE> stays on row 10 for all three screens,
      // from column 40 (index 39).
      const int fieldRow = c.key == 's' ? 11 : 10;
      EXPECT_EQ(row(fieldRow + 1), c.lineUnderField);
      EXPECT_EQ(console.screen().rowText(10).substr(39, 6), "<MORE>");
    }
    // Memory is checked before the bank screen runs, so a wrong amount is told apart from a wrong
    // save.
    EXPECT_EQ(game.character.gold, c.goldAfter);
    EXPECT_EQ(game.character.bankGold, c.bankGoldAfter);
    EXPECT_EQ(game.character.gems, c.gemsAfter);

    // One run of the bank screen does two things: it saves on arrival, then this key takes it to
    // the screen that shows the amounts.
    device.type(std::string(1, c.nextLook));
    EXPECT_EQ(runOne(ScreenId::Bank), screenOf(c.nextLook));
    const save::CharacterRecord saved = save::parseCharacter(folder.read("PLAYER.DAT"));
    EXPECT_EQ(saved, game.character);
    // With no key left the screen draws itself and throws at its first wait. The drawing stays on
    // the console, where row 5 can still be read.
    EXPECT_THROW(runOne(screenOf(c.nextLook)), console::InputClosed);  // waits in the entry field
    EXPECT_EQ(row(5), c.amountsShown);
  }
}

TEST_F(BankTest, TheDepositScreen) {
  holding(500, 40, 0);
  // Recording must be on before the screen runs, because the empty field is seen only at the first
  // key wait and is overwritten by what is typed.
  device.recordScreens(true);
  device.type("200\r ");
  EXPECT_EQ(runOne(ScreenId::Deposit), ScreenId::Bank);

  const console::Screen& asked = device.recordedScreens().at(0);  // waiting in the empty field
  EXPECT_EQ(asked.text(),
            "\n"
            "\n"
            " Stashin' the Cash\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "Gold on hand: 500    Gold in bank: 40\n"
            "\n"
            "How much of your 500 would you like to deposit?\n"
            "(1 for all of it, 0 to abort)");
  // One digit stands for the background colour of a cell, and cells with background 0 come out
  // blank. The last row is the entry field, 12 cells wide; the text above cannot show it, since an
  // empty field is only blanks.
  EXPECT_EQ(asked.backgroundText(),
            "\n"
            "\n"
            "9999999999999999999\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "\n"
            "999999999999");

  // Three digits and 36 blanks fill columns 1 to 39, so <MORE> begins in column 40.
  EXPECT_EQ(row(10), "200" + std::string(36, ' ') + "<MORE>");
  EXPECT_EQ(row(11), "Done!");
  const console::Cell& typed = console.screen().at(10, 1);
  EXPECT_EQ(typed.foreground, 15);
  EXPECT_EQ(typed.background, 9);
  // The field keeps its full width after a short entry: column 12 is still coloured though only
  // three digits were typed, and column 13 is outside it.
  EXPECT_EQ(console.screen().at(10, 12).background, 9);
  EXPECT_EQ(console.screen().at(10, 13).background, 0);
  const console::Cell& done = console.screen().at(11, 1);
  EXPECT_EQ(done.foreground, 10);
  EXPECT_EQ(done.background, 0);
  EXPECT_EQ(console.screen().at(5, 1).foreground, 2);
  EXPECT_EQ(console.screen().at(7, 1).foreground, 10);
}

TEST_F(BankTest, TheWithdrawalScreenHasNoBlanksBeforeItsSecondLabel) {
  holding(500, 40, 0);
  EXPECT_THROW(runOne(ScreenId::Withdrawal), console::InputClosed);
  EXPECT_EQ(row(3), " Pocketin' the Loot");
  EXPECT_EQ(row(5), "Gold on hand: 500 Gold in bank: 40");
  EXPECT_EQ(row(6), "");
  EXPECT_EQ(row(7), "How much would you like to withdraw?");
  EXPECT_EQ(row(8), "(1 for all of it, 0 to abort)");
  // Cuts out what follows the last line break, which is the last row with a coloured background:
  // the entry field.
  EXPECT_EQ(trimmed(console.screen().backgroundText().substr(console.screen().backgroundText().rfind('\n') + 1)),
            "999999999999");
}

TEST_F(BankTest, TheGemSaleScreen) {
  holding(500, 0, 3);
  device.type("1\r ");
  EXPECT_EQ(runOne(ScreenId::GemSale), ScreenId::Bank);
  EXPECT_EQ(screenText(),
            "\n"
            "\n"
            " For Sale - Cheap\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "Gems on hand: 3\n"
            "\n"
            "We buy gems for 20 gold each.\n"
            "How many of your gems would you like to sell?\n"
            "(0 to abort)\n" +
                std::string(39, ' ') + "<MORE>\n"
                "1\n"
                "Done!");
  // Here the field is on row 11, below the row that holds <MORE>, so row 10 must have kept
  // background 0.
  EXPECT_EQ(console.screen().at(11, 12).background, 9);
  EXPECT_EQ(console.screen().at(10, 1).background, 0);
}

TEST_F(BankTest, TextThatIsNotANumberIsTypedAgain) {
  holding(500, 40, 0);
  // The refused entry costs its own Enter and nothing more; the blank is for the <MORE> after the
  // good entry. Only the 200 is moved, giving 500 - 200 = 300 and 40 + 200 = 240.
  device.type("abc\r200\r ");
  EXPECT_EQ(runOne(ScreenId::Deposit), ScreenId::Bank);
  EXPECT_EQ(row(12), "Redo from start");
  EXPECT_EQ(row(13), "200");
  EXPECT_EQ(row(14), "Done!");
  EXPECT_EQ(game.character.gold, 300);
  EXPECT_EQ(game.character.bankGold, 240);
}

struct Refusal {
  const char* name;
  double gold, bankGold, gems;
  ScreenId screen;
  std::string sentence;
};

TEST_F(BankTest, NothingToMoveIsRefusedBeforeAnythingIsTyped) {
  // Each case sets to 0 the one amount its screen takes from and leaves another above 0, so a
  // screen that tested the wrong amount would not refuse.
  const std::vector<Refusal> cases{
      {"no gold", 0, 40, 3, ScreenId::Deposit,
       "'I'm sorry, but you don't have any money on you', says the young clerk."},
      {"no account, gold on hand", 500, 0, 3, ScreenId::Withdrawal,
       "'I'm sorry, but you don't have an account with us', says the young clerk."},
      {"no gems", 500, 40, 0, ScreenId::GemSale,
       "'I'm sorry, but you don't have any gems on you', says the young clerk."},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.name);
    holding(c.gold, c.bankGold, c.gems);
    const save::CharacterRecord before = game.character;
    // A single key without Enter also proves that no entry field was opened: a field would take
    // the 7 and then run out of keys.
    device.type("7");  // any key ends the prompt
    EXPECT_EQ(runOne(c.screen), ScreenId::Bank);
    EXPECT_EQ(device.keysLeft(), 0u);
    EXPECT_EQ(row(3), " First and Last Bank of MossGlen");
    EXPECT_EQ(row(4), "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-");
    EXPECT_EQ(row(5), c.sentence);
    EXPECT_EQ(row(10), std::string(39, ' ') + "<MORE>");
    EXPECT_EQ(game.character, before);

    // The refusal returns to the bank like a finished transaction, so the save that follows must
    // hold the unchanged character.
    device.type("l");
    EXPECT_EQ(runOne(ScreenId::Bank), ScreenId::TownSquare);
    EXPECT_EQ(save::parseCharacter(folder.read("PLAYER.DAT")), before);
  }
}

TEST_F(BankTest, TheBankScreenSavesOnArrivalAndTakesItsEightKeys) {
  struct KeyCase {
    std::string keys;
    ScreenId next;
  };
  // The last case puts keys the menu does not know, Enter and a blank among them, before the L;
  // they must be read and passed over.
  const std::vector<KeyCase> cases{
      {"d", ScreenId::Deposit},    {"D", ScreenId::Deposit},    {"w", ScreenId::Withdrawal},
      {"W", ScreenId::Withdrawal}, {"s", ScreenId::GemSale},    {"S", ScreenId::GemSale},
      {"l", ScreenId::TownSquare}, {"L", ScreenId::TownSquare}, {"x1\r?q L", ScreenId::TownSquare},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.keys);
    // Without this the file of the case before, which holds the same amounts, would pass the check
    // even if the screen had saved nothing.
    std::filesystem::remove(folder / "PLAYER.DAT");
    holding(123, 45, 6);
    device.type(c.keys);
    EXPECT_EQ(runOne(ScreenId::Bank), c.next);
    EXPECT_EQ(device.keysLeft(), 0u);
    EXPECT_EQ(save::parseCharacter(folder.read("PLAYER.DAT")), game.character);
    EXPECT_EQ(save::parseStats(folder.read("statz.dat")), game.stats);
  }
  // This is the screen left by the last case, so it also shows that the ignored keys printed
  // nothing.
  EXPECT_EQ(screenText(),
            "\n"
            "\n"
            " First and Last Bank of MossGlen\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "'Can I help you?' asks a young clerk.\n"
            "\n"
            "  (D)eposit cash\n"
            "  (W)ithdraw cash\n"
            "  (S)ell some gems\n"
            "  (L)eave the bank");
}

TEST_F(BankTest, ADepositFromTheTownSquareIsSavedByTheNextBankScreen) {
  saveCharacter(wanderer(), wandererStats());
  game.run.townGreeting = "Hello.";
  files.loadCharacter(game.character, game.stats);
  // Set after loading, so the 40 is in memory alone. The file can reach 240 only if the bank
  // screen saves the changed character.
  game.character.bankGold = 40;
  // The b opens the bank, d the deposit, 200 and Enter make it, the blank ends <MORE>, and the
  // last d opens the deposit screen again. There the script ends, and run() gives -1.
  device.type("bd200\r d");
  EXPECT_EQ(run(ScreenId::TownSquare), -1);
  EXPECT_EQ(row(5), "Gold on hand: 300    Gold in bank: 240");
  const save::CharacterRecord saved = save::parseCharacter(folder.read("PLAYER.DAT"));
  EXPECT_EQ(saved.gold, 300);
  EXPECT_EQ(saved.bankGold, 240);
}

}  // namespace
}  // namespace game::testing
