#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <sstream>

#include "game/creation.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

using console::extendedKey;

// The value added to the modified value, by the value of the modifying
// attribute (3 to 18).
constexpr std::array<int, 19> kModifier{0, 0, 0, -3, -2, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3};

// The six raw draws of one roll, in the order they are made: strength,
// dexterity, constitution, charm (of 18), armor class (of 18), hit points (of 20).
using Draws = std::array<int, 6>;

Draws drawRoll(ReferenceDraws& reference, int hundredths) {
  Draws d{};
  for (std::size_t i = 0; i < 5; ++i) d[i] = reference.draw(18, hundredths);
  d[5] = reference.draw(20, hundredths);
  return d;
}

struct Roll {
  int strength, dexterity, constitution, charm, armorClass, maxHitPoints;
  bool operator==(const Roll&) const = default;
};

// What a roll of these draws must give.
Roll rollOf(const Draws& d) {
  auto atLeast3 = [](int v) { return std::max(v, 3); };
  Roll r{};
  r.strength = atLeast3(d[0]);
  r.dexterity = atLeast3(d[1]);
  r.constitution = atLeast3(d[2]);
  r.charm = atLeast3(d[3]);
  r.armorClass = std::max(1, atLeast3(d[4]) + kModifier[static_cast<std::size_t>(r.dexterity)]);
  r.maxHitPoints = std::max(10, atLeast3(d[5]) + kModifier[static_cast<std::size_t>(r.constitution)]);
  return r;
}

std::string n(int value) { return std::to_string(value); }

// The bytes of the new character's files, from the starting values.
std::string playerBytes(const std::string& name, const std::string& sex, const Roll& r) {
  return "\"" + name + "\",1,1,15,500,\" Club\",\" Coat\"," + n(r.charm) + ",\"" + sex + "\"," + n(r.maxHitPoints) + "," +
         n(r.maxHitPoints) + ",3,0," + n(r.strength + 10) + "," + n(r.armorClass + 1) + ",0\r\n";
}

std::string statsBytes(const Roll& r) {
  return n(r.strength) + "," + n(r.dexterity) + "," + n(r.constitution) + "," + n(r.armorClass) +
         ",\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n";
}

// The roll screen's rows 10 to 15 for a roll, as text and as colours.
std::vector<std::string> rollRows(const Roll& r) {
  return {
      placed({{20, "Ya got 3 tries for stats. Ya want these?"}}),
      placed({{20, "(Press Y or N, or 0 to exit)"}}),
      "",
      placed({{20, "Str: " + n(r.strength)}, {35, "Cha: " + n(r.charm)}}),
      placed({{20, "Dex: " + n(r.dexterity)}, {35, "HP : " + n(r.maxHitPoints)}}),
      placed({{20, "Con: " + n(r.constitution)}, {35, "AC : " + n(r.armorClass)}}),
  };
}

std::vector<std::string> rollColours(const Roll& r) {
  std::vector<std::string> rows = rollRows(r);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    rows[i] = painted(rows[i], 'a');
    // The colons of the three value rows (13 to 15) are in colour 2.
    if (i >= 3) rows[i][22] = rows[i][37] = '2';
  }
  return rows;
}

// Rows 10 to 15 of a dump.
std::vector<std::string> rows10To15(const std::string& dump) {
  std::vector<std::string> rows;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  rows.resize(15);
  return {rows.begin() + 9, rows.end()};
}

Roll rollIn(const Game& game) {
  return {static_cast<int>(game.stats.strength),   static_cast<int>(game.stats.dexterity),
          static_cast<int>(game.stats.constitution), static_cast<int>(game.character.charm),
          static_cast<int>(game.stats.armorClass),   static_cast<int>(game.character.maxHitPoints)};
}

class CreationTest : public GameFixture {
 protected:
  void SetUp() override { folder.write("PSAV.DAT", "0\r\n"); }

  // The screens recorded at key waits whose row 10 begins with `text` (from
  // column 20).
  std::vector<console::Screen> screensShowing(std::string_view text) const {
    std::vector<console::Screen> found;
    for (const console::Screen& s : device.recordedScreens()) {
      if (s.rowText(10).substr(19, text.size()) == text) found.push_back(s);
    }
    return found;
  }

  void expectNothingWritten() {
    EXPECT_FALSE(folder.has("PLAYER.DAT"));
    EXPECT_FALSE(folder.has("statz.dat"));
    EXPECT_EQ(folder.read("PSAV.DAT"), "0\r\n");
    EXPECT_FALSE(folder.has("TIME.DAT"));
  }
};

TEST_F(CreationTest, NOnWannaPlayEndsAndWritesNothing) {
  folder.write("PSAV.DAT", "0\r\n");
  device.type("n");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(folder.has("PLAYER.DAT"));
  EXPECT_EQ(row(10), std::string(19, ' ') + "Ya wanna play?");
}

TEST_F(CreationTest, ACreationWritesTheFilesOfItsRollAndEntersTheSquare) {
  ReferenceDraws reference;
  const int now = clock.hundredthsSinceMidnight();
  const Roll expected = rollOf(drawRoll(reference, now));

  device.recordScreens(true);
  device.type("y").type("Wanderer\r").type("y").type("m").type("y").type("x").type("x");
  EXPECT_EQ(run(), -1);  // the script ends in the town square

  EXPECT_EQ(folder.read("PLAYER.DAT"), playerBytes("Wanderer", " Male", expected));
  EXPECT_EQ(folder.read("statz.dat"), statsBytes(expected));
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
  EXPECT_FALSE(folder.has("TIME.DAT"));

  const auto rolls = screensShowing("Ya got 3 tries");
  ASSERT_EQ(rolls.size(), 1U);
  EXPECT_TRUE(rowsAre(rolls[0].text(), [&] {
    std::vector<std::string> rows(9);
    for (const auto& r : rollRows(expected)) rows.push_back(r);
    return rows;
  }()));
  EXPECT_EQ(rows10To15(rolls[0].foregroundText()), rollColours(expected));

  // Weather and stats came after the roll, then the square.
  const auto& seen = device.recordedScreens();
  ASSERT_GE(seen.size(), 2U);
  EXPECT_EQ(seen[seen.size() - 2].rowText(3).substr(0, 17), " Today's Weather ");
  EXPECT_EQ(seen.back().rowText(3).substr(0, 18), " Wanderer's Stats ");
  EXPECT_EQ(row(3), " Town Square");
  EXPECT_EQ(row(22), "Your choice, Wanderer?");
}

TEST_F(CreationTest, TheNewCharacterOfTheExampleRollWritesTheExampleLines) {
  // The rolls of the example character: strength 15, dexterity 11,
  // constitution 13, charm 12, hit points 14, armor class 9. The six draws of
  // a roll share one seed word from the clock and differ only by the carried
  // low byte, and no seed word gives these six values (a search of all 2^24
  // states finds none), so the rolls are set here and the new character made.
  game.character.name = "Wanderer";
  game.character.sex = " Male";
  game.character.charm = 12;
  game.character.maxHitPoints = 14;
  game.stats.strength = 15;
  game.stats.dexterity = 11;
  game.stats.constitution = 13;
  game.stats.armorClass = 9;
  EXPECT_EQ(runOne(ScreenId::NewCharacter), ScreenId::WeatherScreen);
  EXPECT_EQ(folder.read("PLAYER.DAT"), "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10,0\r\n");
  EXPECT_EQ(folder.read("statz.dat"), "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
  EXPECT_EQ(game.character, wanderer());
  EXPECT_EQ(game.stats, wandererStats());
}

TEST_F(CreationTest, TheThreeFilesAreSavedAsOneUnit) {
  // A file that cannot be written stops the program, and none of the three
  // is written: never a character flagged in PSAV.DAT without its files.
  const struct {
    std::string blocked;
    const char* place;
  } cases[] = {{"PLAYER.DAT", "1B3C:0050"}, {"PSAV.DAT", "1B3C:0070"}, {"statz.dat", "1B3C:0060"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.blocked);
    for (const char* name : {"PLAYER.DAT", "PSAV.DAT", "statz.dat"}) std::filesystem::remove_all(folder / name);
    if (c.blocked != "PSAV.DAT") folder.write("PSAV.DAT", "0\r\n");
    std::filesystem::create_directory(folder / c.blocked);  // cannot be replaced by a file
    game.character = wanderer();
    game.stats = wandererStats();
    console.clearScreen();
    EXPECT_EQ(run(ScreenId::NewCharacter), 1);
    // The message runs on from row 2 to row 3.
    EXPECT_EQ(row(2) + row(3), "Cannot replace " + c.blocked + ": Is a directory in module MAIN     at address " + c.place);
    for (const std::string name : {"PLAYER.DAT", "statz.dat"}) {
      if (name != c.blocked) {
        EXPECT_FALSE(folder.has(name)) << name;
      }
    }
    if (c.blocked != "PSAV.DAT") {
      EXPECT_EQ(folder.read("PSAV.DAT"), "0\r\n");
    }
  }
}

TEST_F(CreationTest, ThreeRejectedRollsThenYesKeepsTheThird) {
  const int at = findClock([](ReferenceDraws& r, int h) {
    const Roll first = rollOf(drawRoll(r, h)), second = rollOf(drawRoll(r, h)), third = rollOf(drawRoll(r, h));
    return first != second && second != third && first != third;
  });
  ASSERT_GE(at, 0);
  clock.set(at);
  ReferenceDraws reference;
  const Roll first = rollOf(drawRoll(reference, at));
  const Roll second = rollOf(drawRoll(reference, at));
  const Roll third = rollOf(drawRoll(reference, at));

  device.recordScreens(true);
  device.type("yWanderer\ryf").type("nNn").type("Y").type("xx");
  EXPECT_EQ(run(), -1);

  const auto rolls = screensShowing("Ya got 3 tries");
  ASSERT_EQ(rolls.size(), 3U);
  EXPECT_EQ(rows10To15(rolls[0].text()), rollRows(first));
  EXPECT_EQ(rows10To15(rolls[1].text()), rollRows(second));
  EXPECT_EQ(rows10To15(rolls[2].text()), rollRows(third));

  const auto used = screensShowing("Too bad");
  ASSERT_EQ(used.size(), 1U);
  const std::vector<std::string> usedRows = {
      "", "", "", "", "", "", "", "", "",
      placed({{20, "Too bad, bub. You've used your 3 tries."}}),
      "",
      placed({{20, "Ya still wanna play? [Y/N]"}}),
  };
  EXPECT_TRUE(rowsAre(used[0].text(), usedRows));
  std::vector<std::string> usedColours;
  for (const auto& r : usedRows) usedColours.push_back(painted(r, 'a'));
  EXPECT_TRUE(rowsAre(used[0].foregroundText(), usedColours));

  EXPECT_EQ(folder.read("PLAYER.DAT"), playerBytes("Wanderer", " Female", third));
  EXPECT_EQ(folder.read("statz.dat"), statsBytes(third));
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
  EXPECT_EQ(row(3), " Town Square");
}

TEST_F(CreationTest, ThreeRejectedRollsThenNoLeavesWithAFarewellAndNoFile) {
  for (const char* no : {"n", "N"}) {
    SCOPED_TRACE(no);
    game.run = RunState{};  // a new run
    device.type("yBob\rym").type("nnn").type(no);
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(row(5), "    RETURNING TO THE MUNDANE WORLD...");
    EXPECT_EQ(row(1).substr(0, 2), "  ");
    EXPECT_GT(row(1).size(), 2U);
    expectNothingWritten();
  }
}

TEST_F(CreationTest, ZeroOnTheRollAndNoOnWannaPlayEndAtOnceWritingNothing) {
  const struct {
    const char* keys;
    const char* lastRow10;  // the screen stays as it was, with no message
  } cases[] = {
      {"n", "Ya wanna play?"},
      {"N", "Ya wanna play?"},
      {"yBob\rym0", "Ya got 3 tries for stats. Ya want these?"},
      {"yBob\ryfn0", "Ya got 3 tries for stats. Ya want these?"},
      {"yBob\ryFnN0", "Ya got 3 tries for stats. Ya want these?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.keys);
    game.run = RunState{};  // a new run
    device.type(c.keys);
    EXPECT_EQ(run(ScreenId::Startup), 0);
    EXPECT_EQ(device.keysLeft(), 0U);
    EXPECT_EQ(row(10), placed({{20, c.lastRow10}}));
    expectNothingWritten();
    // The next start offers creation again.
    EXPECT_EQ(runOne(ScreenId::Startup), ScreenId::WannaPlay);
  }
}

TEST(AttributeModifier, FollowsTheTable) {
  for (int value = 3; value <= 18; ++value) {
    EXPECT_EQ(attributeModifier(value), kModifier[static_cast<std::size_t>(value)]) << value;
  }
}

TEST(RolledBounds, ArmorClassAndHitPointsFollowTheModifiersAndBounds) {
  const struct {
    int draw, dexterity, armorClass;
  } armor[] = {
      {3, 3, 1}, {1, 3, 1}, {2, 3, 1}, {3, 4, 1}, {4, 3, 1}, {5, 3, 2},   {3, 5, 2},    {7, 10, 7},
      {1, 10, 3}, {10, 16, 11}, {17, 17, 19}, {18, 18, 21}, {2, 18, 6}, {18, 3, 15},
  };
  for (const auto& c : armor) {
    EXPECT_EQ(armorClassFor(c.draw, c.dexterity), c.armorClass) << c.draw << " with dexterity " << c.dexterity;
  }
  const struct {
    int draw, constitution, maxHitPoints;
  } hits[] = {
      {12, 3, 10}, {1, 3, 10}, {3, 3, 10}, {13, 3, 10}, {14, 3, 11}, {20, 5, 19}, {9, 17, 11},
      {20, 18, 23}, {2, 10, 10}, {13, 10, 13}, {7, 16, 10}, {10, 16, 11}, {20, 10, 20},
  };
  for (const auto& c : hits) {
    EXPECT_EQ(maxHitPointsFor(c.draw, c.constitution), c.maxHitPoints) << c.draw << " with constitution " << c.constitution;
  }
}

TEST_F(CreationTest, RollsAtTheBoundsAreShownAndKept) {
  // Each case picks a clock whose draws meet its condition on the given roll
  // (all draws of a run at that one clock; the draws of one roll are closely
  // tied, so some pairs first come on a later roll), then plays the rolls and
  // checks the value kept and shown.
  enum Value { ArmorClass, HitPoints };
  const struct {
    const char* what;
    int roll;
    std::function<bool(const Draws&)> drawn;
    Value value;
    int expected;
  } cases[] = {
      {"dexterity 3, armor class 3", 1, [](const Draws& d) { return d[1] <= 3 && d[4] <= 3; }, ArmorClass, 1},
      {"dexterity 18, armor class 18", 1, [](const Draws& d) { return d[1] == 18 && d[4] == 18; }, ArmorClass, 21},
      {"constitution 3, hit points 12", 2, [](const Draws& d) { return d[2] <= 3 && d[5] == 12; }, HitPoints, 10},
      {"constitution 18, hit points 20", 1, [](const Draws& d) { return d[2] == 18 && d[5] == 20; }, HitPoints, 23},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int at = findClock([&](ReferenceDraws& r, int h) {
      for (int skipped = 1; skipped < c.roll; ++skipped) drawRoll(r, h);
      return c.drawn(drawRoll(r, h));
    });
    ASSERT_GE(at, 0);
    // A fresh console, so that its generator starts as the reference did.
    console::FakeClock fixedClock{at};
    console::ScriptedDevice keys{&fixedClock};
    console::Console fresh{keys, fixedClock};
    Game creating{fresh, files};
    for (int rejected = 1; rejected < c.roll; ++rejected) {
      keys.type("n");
      EXPECT_EQ(screenFunction(ScreenId::AttributeRoll)(creating), ScreenId::AttributeRoll);
    }
    keys.type("y");
    EXPECT_EQ(screenFunction(ScreenId::AttributeRoll)(creating), ScreenId::NewCharacter);

    const Roll rolled = rollIn(creating);
    EXPECT_EQ(c.value == ArmorClass ? rolled.armorClass : rolled.maxHitPoints, c.expected);
    ReferenceDraws reference;
    for (int skipped = 1; skipped < c.roll; ++skipped) drawRoll(reference, at);
    EXPECT_EQ(rolled, rollOf(drawRoll(reference, at)));
    EXPECT_EQ(rows10To15(fresh.screen().text()), rollRows(rolled));
  }
}

TEST_F(CreationTest, EachScreenAnswersItsKeysInBothCasesAndIgnoresOthers) {
  const console::KeyText up = extendedKey(console::scan::kUp);
  const std::string enter(1, console::kEnter);
  const struct {
    ScreenId screen;
    std::vector<console::KeyText> keys;  // the last one is answered
    ScreenId goesTo;
  } cases[] = {
      {ScreenId::WannaPlay, {"x", "0", enter, up, "y"}, ScreenId::NameEntry},
      {ScreenId::WannaPlay, {"Y"}, ScreenId::NameEntry},
      {ScreenId::WannaPlay, {"q", "n"}, ScreenId::End},
      {ScreenId::WannaPlay, {"N"}, ScreenId::End},
      {ScreenId::NameConfirm, {"x", enter, up, "y"}, ScreenId::SexChoice},
      {ScreenId::NameConfirm, {"Y"}, ScreenId::SexChoice},
      {ScreenId::NameConfirm, {"n"}, ScreenId::NameEntry},
      {ScreenId::NameConfirm, {"N"}, ScreenId::NameEntry},
      {ScreenId::SexChoice, {"x", "y", enter, up, "f"}, ScreenId::AttributeRoll},
      {ScreenId::SexChoice, {"M"}, ScreenId::AttributeRoll},
      {ScreenId::AttributeRoll, {"x", "1", enter, up, "y"}, ScreenId::NewCharacter},
      {ScreenId::AttributeRoll, {"Y"}, ScreenId::NewCharacter},
      {ScreenId::AttributeRoll, {"n"}, ScreenId::AttributeRoll},
      {ScreenId::AttributeRoll, {"0"}, ScreenId::End},
      {ScreenId::TriesUsed, {"x", "0", enter, up, "y"}, ScreenId::NewCharacter},
      {ScreenId::TriesUsed, {"Y"}, ScreenId::NewCharacter},
      {ScreenId::TriesUsed, {"n"}, ScreenId::Departure},
      {ScreenId::TriesUsed, {"N"}, ScreenId::Departure},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    SCOPED_TRACE(c.keys.back());
    game.run.rollTries = 0;
    for (const auto& key : c.keys) device.press(key);
    EXPECT_EQ(runOne(c.screen), c.goesTo);
    EXPECT_EQ(device.keysLeft(), 0U);
  }
}

TEST_F(CreationTest, TheSexKeysSetTheSex) {
  const struct {
    const char* key;
    const char* sex;
  } cases[] = {{"f", " Female"}, {"F", " Female"}, {"m", " Male"}, {"M", " Male"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    game.character.sex.clear();
    device.type(c.key);
    runOne(ScreenId::SexChoice);
    EXPECT_EQ(game.character.sex, c.sex);
  }
}

TEST_F(CreationTest, RejectingCountsTriesAcrossRolls) {
  const double before[] = {0, 1, 2};
  const ScreenId after[] = {ScreenId::AttributeRoll, ScreenId::AttributeRoll, ScreenId::TriesUsed};
  for (std::size_t i = 0; i < 3; ++i) {
    game.run.rollTries = before[i];
    device.type("n");
    EXPECT_EQ(runOne(ScreenId::AttributeRoll), after[i]);
    EXPECT_EQ(game.run.rollTries, before[i] + 1);
  }
}

TEST_F(CreationTest, TheFirstScreensAreDrawnExactly) {
  const struct {
    ScreenId screen;
    const char* key;                   // a key the screen answers
    std::vector<std::string> rows;     // from row 10
    std::vector<std::string> colours;  // from row 10
  } cases[] = {
      {ScreenId::WannaPlay,
       "y",
       {placed({{20, "Ya wanna play?"}}), placed({{20, "(Y)es"}}), placed({{20, "(N)o"}}), "",
        placed({{20, "<Press a key, bub>"}})},
       {painted(placed({{20, "Ya wanna play?"}}), 'a'), placed({{20, "2a2aa"}}), placed({{20, "2a2a"}}), "",
        placed({{20, "2aaaaa a aaaa aaa2"}})}},
      {ScreenId::SexChoice,
       "m",
       {placed({{20, "Your sex is...  (F/M)"}})},
       {placed({{20, "aaaa aaa aaaaa  2a2a2"}})}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.screen));
    device.type(c.key);
    runOne(c.screen);
    std::vector<std::string> rows(9), colours(9);
    rows.insert(rows.end(), c.rows.begin(), c.rows.end());
    colours.insert(colours.end(), c.colours.begin(), c.colours.end());
    EXPECT_TRUE(rowsAre(screenText(), rows));
    EXPECT_TRUE(rowsAre(console.screen().foregroundText(), colours));
    EXPECT_TRUE(rowsAre(console.screen().backgroundText(), {}));
  }
}

// The name rules: what is typed, and what becomes the name.
class NameTest : public CreationTest {};

TEST_F(NameTest, TheTypedNameBecomesTheName) {
  const struct {
    const char* typed;
    const char* name;
  } cases[] = {
      {"Wanderer", "Wanderer"},
      {"ABCDEFGHIJKLMNOPQRST", "ABCDEFGHIJKLMNOP"},
      {"Sixteen letters!", "Sixteen letters!"},
      {"   Wanderer", "Wanderer"},
      {"Wanderer   ", "Wanderer"},
      {"", ""},
      {"\"Smith, John\"", "Smith, John"},
      {"\"  Padded\"", "  Padded"},
      {"\"Open quote", "Open quote"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    device.type(c.typed).type("\r").type("y");
    EXPECT_EQ(runOne(ScreenId::NameEntry), ScreenId::NameConfirm);
    EXPECT_EQ(runOne(ScreenId::NameConfirm), ScreenId::SexChoice);
    EXPECT_EQ(game.character.name, c.name);
    const std::vector<std::string> rows = {
        "", "", "", "", "", "", "", "", "",
        placed({{20, "What's your name bub?"}, {42, c.typed}}),
        placed({{20, std::string(c.name) + "? Are you sure?"}}),
    };
    EXPECT_TRUE(rowsAre(screenText(), rows));
    EXPECT_TRUE(rowsAre(console.screen().foregroundText(),
                        {"", "", "", "", "", "", "", "", "",
                         placed({{20, painted("What's your name bub?", 'a')}, {42, painted(c.typed, 'f')}}),
                         painted(rows[10], 'a')}));
  }
}

TEST_F(NameTest, AnEmptyNameIsAskedAboutAtColumnTwenty) {
  device.type("\ry");
  runOne(ScreenId::NameEntry);
  runOne(ScreenId::NameConfirm);
  EXPECT_EQ(row(11), std::string(19, ' ') + "? Are you sure?");
}

TEST_F(NameTest, ARefusedNameIsTypedAgainBelowRedoFromStart) {
  // A comma outside double quotes, and a double quote inside the name (the
  // save files could not hold it), are refused like any bad entry.
  const char* refused[] = {"Smith, John", "Wan\"derer", "Bob \"the\" Great", "\"Bob\" Great", "x,"};
  for (const char* typed : refused) {
    SCOPED_TRACE(typed);
    device.type(typed).type("\r").type("Bob\r");
    EXPECT_EQ(runOne(ScreenId::NameEntry), ScreenId::NameConfirm);
    EXPECT_EQ(game.character.name, "Bob");
    const std::vector<std::string> rows = {
        "", "", "", "", "", "", "", "", "",
        placed({{20, "What's your name bub?"}, {42, typed}}),
        "",
        "Redo from start",
        "Bob",
    };
    EXPECT_TRUE(rowsAre(screenText(), rows));
    // Once answered, the question stands on row 11 above "Redo from start".
    device.type("y");
    runOne(ScreenId::NameConfirm);
    EXPECT_EQ(row(11), placed({{20, "Bob? Are you sure?"}}));
    EXPECT_EQ(row(12), "Redo from start");
  }
}

TEST_F(NameTest, NoOnTheQuestionAsksForTheNameOnAClearedScreen) {
  device.recordScreens(true);
  device.type("Bob\rn").type("Ann\rY");
  EXPECT_EQ(run(ScreenId::NameEntry), -1);  // the script ends on the sex choice
  EXPECT_EQ(game.character.name, "Ann");
  const auto& seen = device.recordedScreens();
  ASSERT_EQ(seen.size(), 10U);  // one wait per key
  // The wait for the first letter of the second name.
  const std::vector<std::string> askedAgain = {
      "", "", "", "", "", "", "", "", "", placed({{20, "What's your name bub?"}}),
  };
  EXPECT_TRUE(rowsAre(seen[5].text(), askedAgain));
  EXPECT_EQ(row(10), placed({{20, "Your sex is...  (F/M)"}}));
}

}  // namespace
}  // namespace game::testing
