/*
 * Drives the game in a tmux pane from its start to the town square, the bank and out again, and
 * compares its screens with rows built from a character's values. A step sends a key, waits for
 * the next screen and only then judges colours and files, because the game draws in its own time.
 * SetUp finds the program that the sessions run, and saveGame must write its files before a
 * session starts and loads them. enterTown ends in awaitTownSquare, which stores the greeting in
 * the fixture for later visits; quit expects to begin at the square.
 */
#include "journey.h"

#include <sys/stat.h>

#include <cstdlib>
#include <iostream>

namespace e2e {

namespace {

std::string n(long long value) { return std::to_string(value); }

// One entry serves twice: townSquareRows places its text, and awaitTownSquare checks its colours
// at the same spot. Rows and columns count from 1.
struct MenuItem {
  int row;
  int column;
  const char* shown;
  int keyColour;
};

// The town square's menu; X and Q stand out in white.
constexpr MenuItem kTownMenu[] = {
    {7, 1, "(F)ight Something", 13},    {8, 1, "(H)ouse o' Healin'", 13}, {9, 1, "(B)ank of Mossglen", 13},
    {10, 1, "(W)eapons of War", 13},    {11, 1, "(X)pert Menu", 15},      {7, 40, "(I)nn of Refuge", 13},
    {8, 40, "(A)rmor Hut", 13},         {9, 40, "(T)rain for War", 13},   {10, 40, "(V)iew yourself", 13},
    {11, 40, "(Q)uit this place!", 15},
};

}  // namespace

std::vector<std::string> townSquareRows(const std::string& greeting, const std::string& name) {
  std::vector<std::string> rows = {"", "", " Town Square", kShortSeparator, greeting};
  // Filled up to row 19 so that the key list becomes row 20 and the prompt row 22, the row
  // awaitTownSquare looks at as rows[21].
  rows.resize(19);
  for (const MenuItem& item : kTownMenu) {
    std::string& row = rows[static_cast<std::size_t>(item.row - 1)];
    // Two entries share a screen row. Row 7 first gets "(F)ight Something" at column 1, then is
    // placed again with "(I)nn of Refuge" at column 40.
    row = placed({{1, row}, {item.column, item.shown}});
  }
  rows.push_back("(F,H,B,W,X,I,A,T,V,Q,? to redraw)");
  rows.push_back("");
  rows.push_back("Your choice, " + name + "?");
  return rows;
}

// Sex, weapon and armor follow their colon directly because the stored texts begin with a space: "
// Club" gives "Weapon         : Club". Numbers have no such space, so their labels end in one.
std::vector<std::string> statsRows(const SavedCharacter& c) {
  return {"",
          "",
          " " + c.name + "'s Stats",
          kLongSeparator,
          placed({{1, "Experience     : " + n(c.experience)}, {43, "Sex            :" + c.sex}}),
          placed({{1, "Level          : " + n(c.level)},
                  {43, "Hit Points     : ( " + n(c.hitPoints) + " of " + n(c.maxHitPoints) + " )"}}),
          placed({{1, "Monster Fights : " + n(c.monsterFights)}, {43, "Player Fights  : " + n(c.playerFights)}}),
          placed({{1, "Gold           : " + n(c.gold)}, {43, "Gold in Bank   : " + n(c.bankGold)}}),
          placed({{1, "Weapon         :" + c.weapon}, {43, "Attack         : " + n(c.attack)}}),
          placed({{1, "Armor          :" + c.armor}, {43, "Defense        : " + n(c.defense)}}),
          placed({{1, "Charm          : " + n(c.charm)}, {43, "Gems           : " + n(c.gems)}}),
          "",
          placed({{40, "<MORE>"}})};
}

void showEvidence(const std::string& title, const std::string& text) {
  const char* show = std::getenv("MOSSGLEN_E2E_SHOW");
  // An empty value counts as unset, so the output can be turned off without removing the variable.
  if (show == nullptr || *show == '\0') return;
  // A newline is added only where the text lacks one, which keeps the next title on a line of its
  // own.
  std::cout << "==== " << title << "\n" << text << (text.empty() || text.back() == '\n' ? "" : "\n");
}

void Journey::SetUp() {
  if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  program = gameProgram();
  if (program.empty()) GTEST_SKIP() << "the mossglen program is not built (MOSSGLEN_BINARY)";
}

void Journey::saveGame(const SavedCharacter& character, const std::string& date) const {
  // A fresh folder holds 0 here, as the harness test shows.
  folder.write("PSAV.DAT", "1\r\n");
  folder.write("TIME.DAT", dateFile(date));
  folder.write("PLAYER.DAT", character.playerFile());
  folder.write("statz.dat", character.statsFile());
}

::testing::AssertionResult Journey::savedAs(const SavedCharacter& character) const {
  const std::string player = folder.read("PLAYER.DAT");
  const std::string stats = folder.read("statz.dat");
  // Compared byte for byte, so line ends and the spaces inside quotes count too.
  if (player == character.playerFile() && stats == character.statsFile()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the save files differ\n  PLAYER.DAT: " << player
                                       << "  expected:   " << character.playerFile() << "  statz.dat:\n"
                                       << stats << "  expected:\n"
                                       << character.statsFile();
}

FolderStamps Journey::stamps() const {
  FolderStamps stamps;
  for (const std::string& name : folder.names()) {
    struct stat status {};
    // A file that vanishes between the listing and this call is left out, and its missing entry
    // makes the maps differ.
    if (::stat((folder.path() / name).c_str(), &status) != 0) continue;
    // Seconds and nanoseconds are joined into one number: 2 s and 5 ns give 2,000,000,005. The
    // inode tells a file that was replaced from one that was left in place.
    stamps[name] = FileStamp{folder.read(name),
                             static_cast<long long>(status.st_mtim.tv_sec) * 1'000'000'000LL + status.st_mtim.tv_nsec,
                             static_cast<unsigned long long>(status.st_ino)};
  }
  return stamps;
}

void Journey::enterTown(const TmuxSession& game, const SavedCharacter& character) {
  // The weather varies, so no fixed screen can be awaited. The title, a known weather text and
  // "<MORE>" together mark the screen as ready.
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) {
    return rows[2] == " Today's Weather" && isWeatherText(rows[4]) && from(rows, 7, 40) == "<MORE>";
  })) << game.pane();
  // The text just accepted is put into the expected rows, so row 5 matches itself while the rest
  // is compared exactly.
  const std::vector<std::string> weather = game.rows();
  EXPECT_TRUE(
      rowsAre(weather, {"", "", " Today's Weather", kShortSeparator, weather[4], "", placed({{40, "<MORE>"}})}));
  const std::vector<PaneRow> colours = game.cells();
  EXPECT_TRUE(withPane(titleBarIs(colours, " Today's Weather "), game));
  EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
  EXPECT_TRUE(inColour(colours, 7, 40, 45, 10));

  game.type(" ");
  // The wait covers the whole screen, so a character that was loaded wrongly fails here, before
  // the files are looked at.
  ASSERT_TRUE(game.waitForScreen(statsRows(character))) << game.pane();
  const std::vector<PaneRow> statsColours = game.cells();
  EXPECT_TRUE(withPane(titleBarIs(statsColours, " " + character.name + "'s Stats ", 10, 75), game));
  for (int row = 5; row <= 11; ++row) EXPECT_TRUE(inColour(statsColours, row, 1, 80, 10));
  // The stats screen saves the character as it was loaded.
  EXPECT_TRUE(savedAs(character));

  game.type(" ");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, character.name));
}

void Journey::awaitTownSquare(const TmuxSession& game, const std::string& name) {
  // The greeting is not known on the first visit, so this waits for the title and the prompt
  // alone; the full comparison follows once row 5 has been read.
  ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
    return rows[2] == " Town Square" && rows[21] == "Your choice, " + name + "?";
  })) << game.pane();
  // There is one greeting per fixture, so a second game entering the square in the same test would
  // be held to the greeting of the first.
  if (greeting.empty()) {
    greeting = game.rows()[4];
    EXPECT_TRUE(isGreeting(greeting)) << game.pane();
  }
  ASSERT_TRUE(game.waitForScreen(townSquareRows(greeting, name)));
  const std::vector<PaneRow> colours = game.cells();
  EXPECT_TRUE(withPane(titleBarIs(colours, " Town Square "), game));
  EXPECT_TRUE(inColour(colours, 5, 1, 80, 2));
  for (const MenuItem& item : kTownMenu) {
    EXPECT_TRUE(withPane(menuLineIs(colours, item.row, item.column, item.shown, item.keyColour), game));
  }
  EXPECT_TRUE(inColour(colours, 20, 1, 80, 8));
  EXPECT_TRUE(inColour(colours, 22, 1, 80, 10));
}

void Journey::awaitBank(const TmuxSession& game, const SavedCharacter& character) const {
  ASSERT_TRUE(game.waitForScreen({"", "", " First and Last Bank of MossGlen", kShortSeparator,
                                  "'Can I help you?' asks a young clerk.", "", "  (D)eposit cash", "  (W)ithdraw cash",
                                  "  (S)ell some gems", "  (L)eave the bank"}))
      << game.pane();
  // The files are read after the screen has appeared, as the save belongs to the arrival. The
  // caller must have brought the character up to date with what was done before.
  EXPECT_TRUE(savedAs(character)) << "on arriving at the bank\n" << game.pane();
}

void Journey::typeAmount(const TmuxSession& game, const std::string& amount, int fieldRow) const {
  // Read before typing, so the empty field must already be on the screen; callers wait for its
  // prompt first.
  const std::vector<PaneRow> colours = game.cells();
  // The field: twelve white-on-light-blue cells, black after them.
  EXPECT_TRUE(withPane(onBackground(colours, fieldRow, 1, 12, 9), game));
  EXPECT_TRUE(withPane(onBackground(colours, fieldRow, 13, 80, 0), game));
  game.type(amount);
  ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
    // The whole row must equal the amount, so this suits only input that the field shows
    // unchanged. An empty amount would match the empty field at once.
    return rows[static_cast<std::size_t>(fieldRow - 1)] == amount;
  })) << game.pane();
  EXPECT_TRUE(withPane(inColour(game.cells(), fieldRow, 1, 12, 15), game));
}

void Journey::enterAmount(const TmuxSession& game, const std::string& amount, int fieldRow) const {
  // A failed ASSERT leaves typeAmount but not its caller; the wrapper stops here so that Enter is
  // not sent after a failure.
  ASSERT_NO_FATAL_FAILURE(typeAmount(game, amount, fieldRow));
  game.press("Enter");
}

void Journey::quit(const TmuxSession& game) const {
  // Taken before the key is sent, so that anything written while leaving shows up in the
  // comparison at the end.
  const FolderStamps before = stamps();
  game.type("q");
  // Waiting for the end first means the last screen is complete; the session can still be read
  // after the program has ended.
  ASSERT_EQ(game.waitForExit(), 0) << game.pane();
  ASSERT_TRUE(shows(game, "RETURNING TO THE MUNDANE WORLD..."));
  const std::vector<std::string> last = game.rows();
  EXPECT_TRUE(oneOf(kFarewells, from(last, 1, 3))) << game.pane();
  // The farewell varies, so it is checked against the list and then placed back at column 3, which
  // proves that columns 1 and 2 are blank and the other rows exact.
  EXPECT_TRUE(rowsAre(
      last, {placed({{3, from(last, 1, 3)}}), "", "", "", placed({{5, "RETURNING TO THE MUNDANE WORLD..."}})}));
  // Leaving saves nothing.
  EXPECT_EQ(stamps(), before);
}

int Journey::pressUntilEnded(const TmuxSession& game) {
  int status = -1;
  // Tries up to 40 times with 250 ms each, about 10 seconds in all. Any status from 0 up ends the
  // loop; -1 is returned if the program never ended.
  for (int tries = 0; tries < 40 && status < 0; ++tries) {
    game.type("x");
    status = game.waitForExit(std::chrono::milliseconds(250));
  }
  return status;
}

void Journey::toNameEntry(const TmuxSession& game) {
  // Waiting for the prompt before typing keeps the key from arriving ahead of the question it
  // answers.
  ASSERT_TRUE(shows(game, "Press a key, bub"));
  game.type("y");
  ASSERT_TRUE(shows(game, "What's your name bub?"));
}

}  // namespace e2e
