// The inn and the town's notices in a real terminal: the inn's two
// conversations with their texts, rows and colours, the expert-mode notice
// and the two hidden price lists. None of them writes a file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/catalogs.h"
#include "journey.h"

namespace e2e {
namespace {

// A piece of a conversation: its text at its row and column, in its colour.
struct Piece {
  // Row and column count from 1, and the colour is the palette number that inColour compares.
  int row;
  int column;
  int colour;
  std::string text;
};

// Colour tells the voices apart: 14 for the visitor, 10 for the innkeeper, 2 for the narration.
// Two pieces may share a row: the question on row 5 fills columns 1 to 29, so the narration begins
// at 31 after one blank.
const std::vector<Piece> kOwnership = {
    {5, 1, 14, "So who owns this dump anyhow?"},
    {5, 31, 2, "you ask the man."},
    {7, 1, 10, "I know that this place is rather a mess due to construction, but it"},
    {8, 1, 10, "is NOT a dump!"},
    {8, 16, 2, "he says."},
    {10, 1, 14, "Yeah, whatever. So are ya gonna tell me who owns this joint or not?"},
    {12, 1, 10, "I own it. I bought it from an old friend of mine who lives in"},
    {13, 1, 10, "Ashbourne. I hear that he's a successful man now."},
    {15, 1, 14, "Ashbourne huh? Never heard of it. Well, old man, it's been fun"},
    {16, 1, 14, "but I got things to do, so..."},
};

std::vector<Piece> roomConversation(const std::string& formOfAddress) {
  return {
      {5, 1, 14, "Hey old man, can I get a room?"},
      {5, 32, 2, "you ask."},
      {7, 1, 10, "Unfortunatly, the Inn is undergoing construction, so there are"},
      {8, 1, 10, "no rooms available right now."},
      {10, 1, 14, "So what do you want me to do? Sleep outside & get attacked by"},
      {11, 1, 14, "monsters?"},
      {13, 1, 10, "I'm sorry " + formOfAddress + ", but that's the way it is."},
      {15, 1, 14, "Yeah, well I didn't really wanna waste my money on this dump anyway."},
  };
}

class Inn : public Journey {
 protected:
  // Checks the text alone; the test looks at this screen's colours once, on the first arrival. A
  // failed ASSERT returns from this helper only, so callers wrap it in ASSERT_NO_FATAL_FAILURE.
  void awaitInn(const TmuxSession& game) const {
    ASSERT_TRUE(game.waitForScreen({"", "", " MossGlen Inn", kLongSeparator,
                                    "As you enter the MossGlen Inn, you notice that there is quite a lot of",
                                    "lumber and carpentry tools scattered throughout the place.", "", "",
                                    "A jovial-looking man approaches you and asks 'How can I help you today?'", "",
                                    "(W)ho owns this dump?", "(C)an I get a room?", "(L)eave this dusty place"}))
        << game.pane();
  }

  // A conversation: the title without a separator, the pieces, "<MORE>" on
  // row 20, then back to the inn.
  void converse(const TmuxSession& game, const std::string& key, const std::string& title,
                const std::vector<Piece>& pieces) const {
    game.type(key);
    // Titles are passed with a blank at both ends, because the coloured bar includes them. Screen
    // rows are compared without trailing blanks, so the last one is dropped: " Room for Rent? "
    // becomes " Room for Rent?".
    std::vector<std::string> expected = {"", "", title.substr(0, title.size() - 1)};
    // Filled up to 19 rows so that the "<MORE>" line appended below becomes row 20. A piece must
    // therefore lie on rows 1 to 19, or the index below runs past the end.
    expected.resize(19);
    for (const Piece& piece : pieces) {
      std::string& row = expected[static_cast<std::size_t>(piece.row - 1)];
      // The row as built so far goes back in at column 1, so a second piece on the same row joins
      // the first instead of replacing it.
      row = placed({{1, row}, {piece.column, piece.text}});
    }
    expected.push_back(placed({{40, "<MORE>"}}));
    ASSERT_TRUE(game.waitForScreen(expected)) << game.pane();
    // Read only once the whole text has matched, so that a half-drawn screen is not judged for its
    // colours.
    const std::vector<PaneRow> colours = game.cells();
    EXPECT_TRUE(withPane(titleBarIs(colours, title, 10, 0), game));
    EXPECT_TRUE(withPane(onBackground(colours, 4, 1, 80, 0), game));  // no separator
    for (const Piece& piece : pieces) {
      // The last column is inclusive: "you ask the man." has 16 characters from column 31, so it
      // ends at 46.
      const int last = piece.column + static_cast<int>(piece.text.size()) - 1;
      EXPECT_TRUE(withPane(inColour(colours, piece.row, piece.column, last, piece.colour), game)) << piece.text;
      EXPECT_TRUE(withPane(onBackground(colours, piece.row, piece.column, last, 0), game)) << piece.text;
    }
    EXPECT_TRUE(inColour(colours, 20, 40, 45, 10));
    showEvidence("The inn:" + title, game.pane());
    // Leaving through the inn's main screen lets conversations follow one another without further
    // steps.
    game.type(" ");
    ASSERT_NO_FATAL_FAILURE(awaitInn(game));
  }
};

TEST_F(Inn, TheConversationsTheNoticeAndThePriceListsWriteNothing) {
  SavedCharacter heroine;
  heroine.name = "Morwen";
  // The leading space belongs to the stored value. The sex goes with the "ma'am" expected in the
  // room conversation.
  heroine.sex = " Female";
  saveGame(heroine);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, heroine));
  // Taken after enterTown, since the stats screen on the way in writes the character's files; an
  // earlier reading would differ at the end.
  const FolderStamps before = stamps();

  game.type("i");
  ASSERT_NO_FATAL_FAILURE(awaitInn(game));
  const std::vector<PaneRow> colours = game.cells();
  EXPECT_TRUE(withPane(titleBarIs(colours, " MossGlen Inn ", 10, 75), game));
  EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
  EXPECT_TRUE(inColour(colours, 6, 1, 80, 2));
  EXPECT_TRUE(inColour(colours, 9, 1, 80, 10));
  EXPECT_TRUE(withPane(menuLineIs(colours, 11, 1, "(W)ho owns this dump?"), game));
  EXPECT_TRUE(withPane(menuLineIs(colours, 12, 1, "(C)an I get a room?"), game));
  EXPECT_TRUE(withPane(menuLineIs(colours, 13, 1, "(L)eave this dusty place"), game));

  ASSERT_NO_FATAL_FAILURE(converse(game, "w", " Enquiring Minds Want to Know ", kOwnership));
  ASSERT_NO_FATAL_FAILURE(converse(game, "c", " Room for Rent? ", roomConversation("ma'am")));
  game.type("l");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, heroine.name));

  game.type("x");
  // Here "<MORE>" stands on row 10, not on row 20 as in the conversations and the price lists.
  ASSERT_TRUE(
      game.waitForScreen(withMoreAt({"", "", " X-Pert Mode", kLongSeparator, "Sorry, but this has yet to be invented.",
                                     "However, you may want to try pushing 1 or 2 while in town..."},
                                    10)))
      << game.pane();
  EXPECT_TRUE(withPane(titleBarIs(game.cells(), " X-Pert Mode ", 10, 75), game));
  EXPECT_TRUE(inColour(game.cells(), 5, 1, 80, 2));
  game.type(" ");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, heroine.name));

  // The keys "1" and "2", which the square does not list.
  const struct {
    const char* key;
    const char* title;
    // Points at the game's own catalog, so a changed item changes the expected screen as well.
    const game::Catalog* catalog;  // its lines are pinned by the shop's unit test
  } lists[] = {{"1", " Weapon List ", &game::weaponCatalog}, {"2", " Armor List ", &game::armorCatalog}};
  for (const auto& list : lists) {
    SCOPED_TRACE(list.title);
    game.type(list.key);
    const std::string title = list.title;
    std::vector<std::string> expected = {"", "", title.substr(0, title.size() - 1), kLongSeparator};
    // Four heading rows come first, so the first item lands on row 5, where the colour check below
    // begins.
    for (const game::CatalogItem& item : *list.catalog) expected.emplace_back(item.menuLine);
    ASSERT_TRUE(game.waitForScreen(withMoreAt(expected, 20))) << game.pane();
    EXPECT_TRUE(withPane(titleBarIs(game.cells(), title, 10, 75), game));
    for (int row = 5; row <= 20; ++row) EXPECT_TRUE(inColour(game.cells(), row, 1, 80, 10));
    game.type("z");  // any key
    ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, heroine.name));
  }

  // The stamps hold time and inode besides the bytes, so even a rewrite with equal contents would
  // fail here. This comes before quit, which makes a comparison of its own.
  EXPECT_EQ(stamps(), before);
  ASSERT_NO_FATAL_FAILURE(quit(game));
  EXPECT_TRUE(savedAs(heroine));
}

}  // namespace
}  // namespace e2e
