/*
 * Draws the inn's menu and plays two fixed talks from tables of placed, coloured text. inn chooses
 * the form of address and leaves it in game.run, where conversation reads it for an addressed
 * line, so inn has to come before the talks. Both talks lead back to the inn, which draws its menu
 * again.
 */
#include "game/inn.h"

#include <array>
#include <string_view>

#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

// The character's words, the narration and the innkeeper's words.
constexpr int kCharacterColour = 14;
constexpr int kNarrationColour = 2;
constexpr int kKeeperColour = 10;

// One piece of text at its own position. Two entries may share a row to change colour midway: the
// first question fills columns 1 to 29 of row 5, and the narration goes on at column 31. The
// tables fill the fields by position, so their order matters, and the defaults at the end let
// plain lines give just four values.
struct ConversationLine {
  int row;
  int column;
  int colour;
  std::string_view text;
  // When set, the keeper's form of address and `textAfterAddress` follow
  // `text` on the same line.
  bool addressed = false;
  std::string_view textAfterAddress = {};
};

// The size has to match the rows: one too many does not compile, while one too few leaves a last
// entry with row 0 and column 0.
constexpr std::array<ConversationLine, 10> kOwnershipTalk{{
    {5, 1, kCharacterColour, "So who owns this dump anyhow?"},
    {5, 31, kNarrationColour, "you ask the man."},
    {7, 1, kKeeperColour, "I know that this place is rather a mess due to construction, but it"},
    {8, 1, kKeeperColour, "is NOT a dump!"},
    {8, 16, kNarrationColour, "he says."},
    {10, 1, kCharacterColour, "Yeah, whatever. So are ya gonna tell me who owns this joint or not?"},
    {12, 1, kKeeperColour, "I own it. I bought it from an old friend of mine who lives in"},
    {13, 1, kKeeperColour, "Ashbourne. I hear that he's a successful man now."},
    {15, 1, kCharacterColour, "Ashbourne huh? Never heard of it. Well, old man, it's been fun"},
    {16, 1, kCharacterColour, "but I got things to do, so..."},
}};

constexpr std::array<ConversationLine, 8> kRoomTalk{{
    {5, 1, kCharacterColour, "Hey old man, can I get a room?"},
    {5, 32, kNarrationColour, "you ask."},
    {7, 1, kKeeperColour, "Unfortunatly, the Inn is undergoing construction, so there are"},
    {8, 1, kKeeperColour, "no rooms available right now."},
    {10, 1, kCharacterColour, "So what do you want me to do? Sleep outside & get attacked by"},
    {11, 1, kCharacterColour, "monsters?"},
    {13, 1, kKeeperColour, "I'm sorry ", true, ", but that's the way it is."},
    {15, 1, kCharacterColour, "Yeah, well I didn't really wanna waste my money on this dump anyway."},
}};

// N is deduced from the table, so one function plays talks of different lengths.
template <std::size_t N>
ScreenId conversation(Game& game, std::string_view title, const std::array<ConversationLine, N>& lines) {
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(15, 9);
  console.placeCursor(3, 1);
  console.printText(title, kLineEnd);
  for (const ConversationLine& line : lines) {
    console.placeCursor(line.row, line.column);
    // The background goes back to 0 here, because the title was printed on 9.
    console.setColour(line.colour, 0);
    if (line.addressed) {
      console.printText(line.text, kStay);
      console.printText(game.run.formOfAddress, kStay);
      console.printText(line.textAfterAddress, kLineEnd);
    } else {
      console.printText(line.text, kLineEnd);
    }
  }
  // The prompt prints in the current colour, which would otherwise be that of the last line
  // spoken.
  console.setColour(10);
  morePrompt(console, 20);
  return ScreenId::Inn;
}

}  // namespace

ScreenId inn(Game& game) {
  const std::string& sex = game.character.sex;
  // The stored values begin with a blank, and the comparison needs it. A value that matches
  // neither leaves the address as it was, which is empty at the start of a run.
  if (sex == " Male") game.run.formOfAddress = "son";
  if (sex == " Female") game.run.formOfAddress = "ma'am";

  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, " MossGlen Inn ", 10, Separator::Long);
  console.setColour(2);
  console.printText("As you enter the MossGlen Inn, you notice that there is quite a lot of", kLineEnd);
  console.printText("lumber and carpentry tools scattered throughout the place.", kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  console.printText("A jovial-looking man approaches you and asks 'How can I help you today?'", kLineEnd);
  console.printText(" ", kLineEnd);
  menuLine(console, 11, 1, 'W', ")ho owns this dump?");
  menuLine(console, 12, 1, 'C', ")an I get a room?");
  menuLine(console, 13, 1, 'L', ")eave this dusty place");

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'W')) return ScreenId::InnOwnership;
    if (isMenuKey(key, 'C')) return ScreenId::InnRoom;
    if (isMenuKey(key, 'L')) return ScreenId::TownSquare;
  }
}

ScreenId innOwnership(Game& game) { return conversation(game, " Enquiring Minds Want to Know ", kOwnershipTalk); }

ScreenId innRoom(Game& game) { return conversation(game, " Room for Rent? ", kRoomTalk); }

}  // namespace game
