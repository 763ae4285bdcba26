#include "game/bank.h"

#include <cmath>
#include <string>
#include <string_view>

#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

constexpr std::string_view kBankTitle = " First and Last Bank of MossGlen ";
constexpr int kGemPrice = 20;  // gold paid for each gem

// The clerk's sentences. The first turns a visit away before anything is
// typed; the rest refuse a typed amount, which then changes nothing. The
// sentences of deposits and withdrawals are in their rows below.
struct ClerkSentences {
  std::string_view noGems;
  std::string_view belowNothing;
  std::string_view moreGemsThanOnHand;
  std::string_view partOfAGem;
};

constexpr ClerkSentences kClerk{
    "'I'm sorry, but you don't have any gems on you', says the young clerk.",
    "'I'm sorry, but that's less than nothing', says the young clerk.",
    "'I'm sorry, but you don't have that many gems on you', says the young clerk.",
    "'I'm sorry, but we only buy whole gems', says the young clerk.",
};

// A deposit or a withdrawal: gold moved from one balance to the other.
struct GoldTransfer {
  std::string_view title;
  std::string_view bankLabel;  // follows the gold on hand on row 5
  // Row 7. When `questionEnd` is set, the gold on hand and it follow
  // `question` on the same row.
  std::string_view question;
  std::string_view questionEnd;
  double save::CharacterRecord::*from;
  double save::CharacterRecord::*to;
  std::string_view nothingToMove;  // the clerk's turn-away while `from` is 0
  std::string_view moreThanHeld;   // the clerk's refusal of more than `from`
};

constexpr GoldTransfer kDeposit{
    " Stashin' the Cash ",
    "   Gold in bank:",
    "How much of your",
    "would you like to deposit?",
    &save::CharacterRecord::gold,
    &save::CharacterRecord::bankGold,
    "'I'm sorry, but you don't have any money on you', says the young clerk.",
    "'I'm sorry, but you don't have that much money on you', says the young clerk.",
};

constexpr GoldTransfer kWithdrawal{
    " Pocketin' the Loot ",
    "Gold in bank:",
    "How much would you like to withdraw?",
    {},
    &save::CharacterRecord::bankGold,
    &save::CharacterRecord::gold,
    "'I'm sorry, but you don't have an account with us', says the young clerk.",
    "'I'm sorry, but you don't have that much in the bank', says the young clerk.",
};

// Title bar and the short separator of every bank screen; the cursor ends at
// row 5.
void bankTitle(console::Console& console, std::string_view title) {
  console.clearScreen();
  titleBar(console, title, 10, Separator::Short);
}

// The clerk turns a visit away: the bank's title, the sentence, the prompt,
// then back to the bank screen.
ScreenId refuse(Game& game, std::string_view sentence) {
  console::Console& console = game.console;
  bankTitle(console, kBankTitle);
  console.setColour(2);
  console.printText(sentence, kLineEnd);
  morePrompt(console, 10);
  return ScreenId::Bank;
}

// A field of 12 blanks in white on light blue at column 1 of `row`, and a
// number typed into it. The cursor ends at column 1 of the row below.
double entryField(console::Console& console, int row) {
  console.setColour(15, 9);
  console.placeCursor(row, 1);
  console.printText("            ", kLineEnd);
  console.placeCursor(row, 1);
  return console.enterNumber();
}

// The line at the cursor under the field ("Done!" or the clerk's refusal of
// the amount), then the prompt and back to the bank screen.
ScreenId finish(console::Console& console, std::string_view line) {
  console.setColour(10, 0);
  console.printText(line, kLineEnd);
  morePrompt(console, 10);
  return ScreenId::Bank;
}

// The transaction screen of a deposit or a withdrawal, then the typed amount
// moved: 0 aborts, 1 moves all of it, anything else must be covered.
ScreenId transferGold(Game& game, const GoldTransfer& transfer) {
  save::CharacterRecord& character = game.character;
  double& from = character.*transfer.from;
  double& to = character.*transfer.to;
  if (from == 0) return refuse(game, transfer.nothingToMove);

  console::Console& console = game.console;
  bankTitle(console, transfer.title);
  console.setColour(2);
  console.printText("Gold on hand:", kStay);
  console.printNumber(character.gold, kStay);
  console.printText(transfer.bankLabel, kStay);
  console.printNumber(character.bankGold, kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  if (transfer.questionEnd.empty()) {
    console.printText(transfer.question, kLineEnd);
  } else {
    console.printText(transfer.question, kStay);
    console.printNumber(character.gold, kStay);
    console.printText(transfer.questionEnd, kLineEnd);
  }
  console.printText("(1 for all of it, 0 to abort)", kLineEnd);

  const double amount = entryField(console, 10);
  console.setColour(10, 0);
  if (amount == 0) return ScreenId::Bank;
  if (amount == 1) {
    to += from;
    from = 0;
    return finish(console, "Done!");
  }
  if (amount < 0) return finish(console, kClerk.belowNothing);
  if (amount > from) return finish(console, transfer.moreThanHeld);
  from -= amount;
  to += amount;
  return finish(console, "Done!");
}

}  // namespace

ScreenId bank(Game& game) {
  game.saveCharacter();

  console::Console& console = game.console;
  bankTitle(console, kBankTitle);
  console.setColour(2);
  console.printText("'Can I help you?' asks a young clerk.", kLineEnd);
  menuLine(console, 7, 3, 'D', ")eposit cash");
  menuLine(console, 8, 3, 'W', ")ithdraw cash");
  menuLine(console, 9, 3, 'S', ")ell some gems");
  menuLine(console, 10, 3, 'L', ")eave the bank");

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'D')) return ScreenId::Deposit;
    if (isMenuKey(key, 'W')) return ScreenId::Withdrawal;
    if (isMenuKey(key, 'S')) return ScreenId::GemSale;
    if (isMenuKey(key, 'L')) return ScreenId::TownSquare;
  }
}

ScreenId deposit(Game& game) { return transferGold(game, kDeposit); }

ScreenId withdrawal(Game& game) { return transferGold(game, kWithdrawal); }

ScreenId gemSale(Game& game) {
  save::CharacterRecord& character = game.character;
  if (character.gems == 0) return refuse(game, kClerk.noGems);

  console::Console& console = game.console;
  bankTitle(console, " For Sale - Cheap ");
  console.setColour(2);
  console.printText("Gems on hand:", kStay);
  console.printNumber(character.gems, kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  console.printText("We buy gems for " + std::to_string(kGemPrice) + " gold each.", kLineEnd);
  console.printText("How many of your gems would you like to sell?", kLineEnd);
  console.printText("(0 to abort)", kLineEnd);
  console.printText(" ", kLineEnd);

  const double amount = entryField(console, 11);
  console.setColour(10, 0);
  if (amount == 0) return ScreenId::Bank;
  if (amount < 0) return finish(console, kClerk.belowNothing);
  if (amount != std::trunc(amount)) return finish(console, kClerk.partOfAGem);
  if (amount > character.gems) return finish(console, kClerk.moreGemsThanOnHand);
  character.gems -= amount;
  character.gold += kGemPrice * amount;
  return finish(console, "Done!");
}

}  // namespace game
