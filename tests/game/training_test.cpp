/*
 * Plays the training grounds, the request for a level raise and the meditation that ends in a
 * promotion, a knock-out or a refusal. Asking sets or clears raiseApproved, which belongs to the
 * run; meditating then promotes if it is set, and otherwise challenges the master, once a day by
 * masterFoughtToday. Arriving at the grounds writes both files, so changes made by the other
 * screens reach the disk there. The tests walk these paths with strings of keys and check screens,
 * records and files; a second program start on the same folder shows what outlives a run.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/training.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

// One row of a screen, trailing blanks dropped.
std::string rowOf(const console::Screen& screen, int r) {
  // Rows count from 1, as in the fixture's row(), but this works on any recorded screen and not
  // just on the console.
  std::string text = screen.rowText(r);
  // For a row of blanks the search returns npos, and npos + 1 wraps to 0, so the whole text is
  // erased and the result is empty.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The characters of a row that stand on background 9: a title band,
// trailing blank included.
std::string bandOf(const console::Screen& screen, int r) {
  std::string band;
  // Columns run from 1 to kColumns inclusive. Cells of another background are skipped, so the
  // result shows both the title and how far its band reaches.
  for (int column = 1; column <= console::kColumns; ++column) {
    const console::Cell& cell = screen.at(r, column);
    if (cell.background == 9) band += static_cast<char>(cell.character);
  }
  return band;
}

// A std::string, so that the expected screens further down can be joined with + from literals and
// this line.
const std::string kLongSeparator =
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
// Also serves to tell the cases apart: a RequestCase that expects this text expects an approval.
// The comparison is with a std::string, so it goes by content.
constexpr const char* kApproval = "Congratulations! That training's finally paid off!";

struct RequestCase {
  double level;
  double experience;
  // Empty for levels above 12, which have no master of their own.
  std::string master;  // as the chat title names it
  std::string answer;  // row 5 of the answer screen
};

// GoogleTest finds this function by the parameter's type and uses it to describe a failing case in
// readable form.
void PrintTo(const RequestCase& c, std::ostream* out) {
  *out << "level " << c.level << ", experience " << c.experience;
}

class LevelRaiseTest : public GameFixture, public ::testing::WithParamInterface<RequestCase> {};

// Asking from the grounds: the answer screen, its title and what it does to
// the approval. The approval starts opposite to the expected answer, so the
// answer must set it.
TEST_P(LevelRaiseTest, TheMasterAnswersByTheExperience) {
  const RequestCase& c = GetParam();
  game.character = wanderer();
  game.character.level = c.level;
  game.character.experience = c.experience;
  game.stats = wandererStats();
  // The expected flag follows from the expected text, so a case cannot contradict itself.
  const bool approves = c.answer == kApproval;
  game.run.raiseApproved = approves ? 0 : 1;

  // The a leads from the grounds to the answer. No key follows, so the answer screen stays on the
  // console.
  device.type("a");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);  // waiting at the answer's <MORE>

  // The band includes a blank on each side of the title. With an empty master name two blanks meet
  // after "with".
  EXPECT_EQ(bandOf(console.screen(), 3), " Chattin' with " + c.master + " ");
  EXPECT_EQ(row(4), kLongSeparator);
  EXPECT_EQ(row(5), c.answer);
  EXPECT_EQ(row(10), std::string(39, ' ') + "<MORE>");
  EXPECT_EQ(game.run.raiseApproved, approves ? 1 : 0);
}

// The shortfall is the level's threshold minus the experience, and reaching the threshold exactly
// is enough. Level 1 needs 100, so 40 leaves 60 and 99 leaves 1; level 7 needs 8000, so 5000
// leaves 3000. Levels 11 and 12 both need 1000000.
INSTANTIATE_TEST_SUITE_P(
    EdgeCases, LevelRaiseTest,
    ::testing::Values(
        RequestCase{1, 0, "Pudge", "You need about 100 more XP"},
        RequestCase{1, 1, "Pudge", "You need about 99 more XP"},
        RequestCase{1, 40, "Pudge", "You need about 60 more XP"},
        RequestCase{1, 99, "Pudge", "You need about 1 more XP"},
        RequestCase{1, 100, "Pudge", kApproval},
        RequestCase{7, 5000, "Scruffy Syd", "You need about 3000 more XP"},
        RequestCase{7, 7999, "Scruffy Syd", "You need about 1 more XP"},
        RequestCase{7, 8000, "Scruffy Syd", kApproval},
        RequestCase{11, 999999, "O. Pask Ferrimon", "You need about 1 more XP"},
        RequestCase{11, 1000000, "O. Pask Ferrimon", kApproval},
        RequestCase{12, 1000000, "Frostspire", kApproval},
        RequestCase{12, 2500000, "Frostspire", kApproval},
        RequestCase{12, 999999, "Frostspire", "You need about 1 more XP"},
        // Below the row's shortfall range: the real shortfall, counted from
        // the row's own raise threshold.
        RequestCase{12, 100, "Frostspire", "You need about 999900 more XP"},
        RequestCase{7, 150, "Scruffy Syd", "You need about 7850 more XP"},
        RequestCase{3, 100, "Vixxie Fracas", "You need about 300 more XP"},
        // Without a master of its own the level is judged by the first one;
        // right after the start no master's name is known.
        RequestCase{13, 100, "", kApproval},
        RequestCase{13, 99, "", "You need about 1 more XP"},
        RequestCase{40, 5000, "", kApproval}));

class TrainingGroundsTest : public GameFixture {
 protected:
  // Fills memory only. The folder has no character files until a test saves them or the grounds
  // are entered.
  void SetUp() override {
    game.character = wanderer();
    game.stats = wandererStats();
  }
};

TEST_F(TrainingGroundsTest, TheGroundsScreen) {
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  // The text has trailing blanks removed, so the title's last blank is missing here and is checked
  // through bandOf() instead.
  EXPECT_EQ(screenText(),
            "\n"
            "\n"
            " Training Grounds\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "This is the place where you can prove your worth... IF you can beat your\n"
            "master that is. Do you have what it takes?\n"
            "\n"
            "\n"
            "Your master is Pudge\n"
            "\n"
            "(A)sk for a Level Raise\n"
            "(M)editate with Pudge\n"
            "(L)eave this joint");
  EXPECT_EQ(bandOf(console.screen(), 3), " Training Grounds ");
  // One hexadecimal digit per visible character, blanks kept. In the menu the second character,
  // the key letter, is 'd' and the rest is 'a'.
  EXPECT_EQ(console.screen().foregroundText(),
            "\n"
            "\n"
            " ffffffff fffffff\n"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa\n"
            "2222 22 222 22222 22222 222 222 22222 2222 22222222 22 222 222 2222 2222\n"
            "222222 2222 222 22 222 2222 2222 22 222222\n"
            "\n"
            "\n"
            "aaaa aaaaaa aa aaaaa\n"
            "\n"
            "adaaa aaa a aaaaa aaaaa\n"
            "adaaaaaaaa aaaa aaaaa\n"
            "adaaaaa aaaa aaaaa");
}

TEST_F(TrainingGroundsTest, OnlyTheSixMenuKeysLeadAnywhere) {
  struct KeyCase {
    std::string key;
    ScreenId goesTo;
  };
  const std::vector<KeyCase> cases{
      {"a", ScreenId::LevelRaise}, {"A", ScreenId::LevelRaise}, {"m", ScreenId::Meditation},
      {"M", ScreenId::Meditation}, {"l", ScreenId::TownSquare}, {"L", ScreenId::TownSquare},
  };
  for (const KeyCase& c : cases) {
    // Six keys without a meaning here come before the real one, among them q, ? and 1, which do
    // work in the town square. Had one of them led anywhere, runOne() would have returned early
    // with keys left over.
    device.type("xq?1 ").press(console::extendedKey(console::scan::kUp)).type(c.key);
    EXPECT_EQ(runOne(ScreenId::TrainingGrounds), c.goesTo) << "key " << c.key;
    EXPECT_EQ(device.keysLeft(), 0U) << "key " << c.key;
  }
}

TEST_F(TrainingGroundsTest, EveryArrivalRewritesBothFiles) {
  // Both files must exist before their times can be set back.
  saveCharacter(game.character, game.stats);
  // A full day back, so that even a coarse file clock shows a rewrite as newer.
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  const auto backdate = [&] {
    for (const char* name : {"PLAYER.DAT", "statz.dat"}) std::filesystem::last_write_time(folder / name, longAgo);
  };
  // Both files must be newer; one alone does not count as an arrival's save.
  const auto rewritten = [&] {
    return std::filesystem::last_write_time(folder / "PLAYER.DAT") > longAgo &&
           std::filesystem::last_write_time(folder / "statz.dat") > longAgo;
  };

  backdate();
  game.character.gold = 1234;  // changed in memory only, as a place would
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_TRUE(rewritten());
  // The expected bytes come from the record in memory, so they contain the 1234 that had not been
  // saved before.
  EXPECT_EQ(folder.read("PLAYER.DAT"), save::characterFileBytes(game.character));
  EXPECT_EQ(folder.read("statz.dat"), save::statsFileBytes(game.stats));

  // Nothing changed since: the files are written again all the same.
  backdate();
  // With equal contents before and after, the file time is the only sign of a second write; hence
  // the backdating comes first.
  const std::string player = folder.read("PLAYER.DAT");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_TRUE(rewritten());
  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
}

TEST_F(TrainingGroundsTest, AskingWritesNothingAndChangesNoField) {
  // Exactly the 100 that level 1 needs, so the request is granted.
  game.character.experience = 100;
  const save::CharacterRecord before = game.character;
  const save::StatsRecord statsBefore = game.stats;
  // Starts at the request itself. Going through the grounds would write the files whose absence is
  // checked below.
  EXPECT_EQ(run(ScreenId::LevelRaise), -1);  // waiting at the approval's <MORE>
  EXPECT_EQ(row(5), kApproval);
  EXPECT_FALSE(folder.has("PLAYER.DAT"));
  EXPECT_FALSE(folder.has("statz.dat"));
  // The approval is kept in the run's values, not in either record, so both must equal their
  // copies.
  EXPECT_EQ(game.character, before);
  EXPECT_EQ(game.stats, statsBefore);
}

TEST_F(TrainingGroundsTest, ApprovalTwiceThenAShortfallTakesItBack) {
  game.character.experience = 100;
  device.recordScreens(true);
  // Ask twice, meditate (level 2 with 100 of 200), ask again, meditate.
  device.type("a a m  a m");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);

  const std::vector<console::Screen>& screens = device.recordedScreens();
  // Ten keys give ten screens: 0, 2, 4, 7 and 9 are the grounds, 1, 3 and 8 the answers, 5 and 6
  // the promotion. The challenge after the last m is on the console alone.
  ASSERT_EQ(screens.size(), 10U);
  EXPECT_EQ(rowOf(screens[1], 5), kApproval);
  EXPECT_EQ(rowOf(screens[3], 5), kApproval);
  EXPECT_EQ(rowOf(screens[5], 1), " Increasing your Power");
  EXPECT_EQ(bandOf(screens[8], 3), " Chattin' with Cowled Sentinel ");
  // Level 2 needs 200 and the promotion took none of the 100 experience, so 100 are still wanted.
  EXPECT_EQ(rowOf(screens[8], 5), "You need about 100 more XP");
  EXPECT_EQ(game.run.raiseApproved, 0);
  // The meditation after the shortfall is the challenge, not a promotion.
  EXPECT_EQ(row(3), " You've made a HUGE boo-boo!");
  EXPECT_EQ(game.character.level, 2);
}

TEST_F(TrainingGroundsTest, AnApprovalOutlastsAVisitToTown) {
  game.character.experience = 100;
  // Ask, dismiss, leave to the square with l and return with t; the m then still finds the
  // approval.
  device.type("a lt").type("m");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(row(1), " Increasing your Power");
  EXPECT_EQ(row(3), "You have done well Wanderer. It is now time for me to promote");
}

TEST_F(TrainingGroundsTest, AboveTheTopLevelNoMasterIsNamedAtFirst) {
  game.character.level = 13;
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  // The name is empty and row() drops the blank before it; the menu line below ends early for the
  // same reason.
  EXPECT_EQ(row(9), "Your master is");
  EXPECT_EQ(row(12), "(M)editate with");
  EXPECT_EQ(game.run.masterName, "");
}

TEST_F(TrainingGroundsTest, ThePromotionPastTheTopLevelKeepsTheLastMaster) {
  game.character.level = 12;
  game.character.experience = 1000000;
  // Ask and dismiss, meditate through both promotion pages, then ask again as level 13.
  device.type("a m  a");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(game.character.level, 13);
  // Level 13 brings no new name, so the run keeps the one set at level 12. A fresh start at level
  // 13 has none, as the test before shows.
  EXPECT_EQ(bandOf(console.screen(), 3), " Chattin' with Frostspire ");
  EXPECT_EQ(row(5), kApproval);  // judged by the first master
  device.type(" ");
  // The first run ended while the approval was waiting. A new run cannot resume it, so it starts
  // at that screen and the blank dismisses it.
  EXPECT_EQ(run(ScreenId::Approval), -1);
  EXPECT_EQ(row(9), "Your master is Frostspire");
  EXPECT_EQ(row(12), "(M)editate with Frostspire");
}

// Column 40, where these screens put their prompt.
const std::string kMore = std::string(39, ' ') + "<MORE>";
// The trailing blank is written to the screen too. With it the text has 75 characters, so it takes
// a row of its own.
const std::string kKnockedOut = "and knocks you out! When you finally come to, you realize that challenging ";

// A later start of the program in the same game folder, on the fixture's
// clock: its own console, keys, files and run-only values.
struct LaterRun {
  // The clock and the folder are shared with the fixture, so date and saved files carry over,
  // while everything kept only in memory starts afresh.
  LaterRun(console::FakeClock& clock, const std::filesystem::path& folder)
      : device(&clock), console(device, clock), files(folder), game(console, files) {}

  // Begins at Startup like a real program start. Running out of keys throws InputClosed, which
  // becomes -1, so tests can inspect the screen that was waiting.
  int run() {
    try {
      return runScreens(game, ScreenId::Startup);
    } catch (const console::InputClosed&) {
      return -1;
    }
  }
  std::string row(int r) const { return rowOf(console.screen(), r); }

  // The order of these members matters: they are built from top to bottom, the console from the
  // device and the game from the console and files.
  console::ScriptedDevice device;
  console::Console console;
  save::GameFiles files;
  Game game;
};

class MasterTest : public GameFixture {
 protected:
  void SetUp() override {
    game.character = wanderer();
    game.stats = wandererStats();
  }
};

TEST_F(MasterTest, PromotionAtLevelOneWithThreeOfTwentyHitPoints) {
  game.character.experience = 100;
  // Nearly dead and below the maximum, to show that a promotion heals completely and does not just
  // add the gain.
  game.character.hitPoints = 3;
  game.character.maxHitPoints = 20;
  game.character.monsterFights = 7;
  device.recordScreens(true);
  device.type("a m  ");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);  // back at the grounds

  const std::vector<console::Screen>& screens = device.recordedScreens();
  // Grounds, answer, grounds, then the two promotion pages. The grounds reached at the end are on
  // the console.
  ASSERT_EQ(screens.size(), 5U);
  EXPECT_EQ(screens[3].text(),
            " Increasing your Power\n" + kLongSeparator +
                "\n"
                "You have done well Wanderer. It is now time for me to promote\n"
                "you to a higher self awareness.\n"
                "\n"
                "\n"
                "\n"
                "\n"
                "\n" +
                kMore);
  // The second page still names Pudge, the master who gave the promotion, although the grounds
  // afterwards show the next one.
  EXPECT_EQ(screens[4].text(),
            " Increasing your Power\n" + kLongSeparator +
                "\n"
                "As swiftly as time passes, the room gets dark. You feel like you're floating\n"
                "on a cushion of air. Just as you start to relax and really enjoy yourself,\n"
                "you wake up and notice Pudge standing over you.\n"
                "\n"
                "You quickly get to your feet and make yourself presentable.\n"
                "\n"
                "\n" +
                kMore);
  EXPECT_EQ(screens[4].at(1, 1).background, 9);
  // The title has 22 characters and its band one blank more, so column 23 is the last with
  // background 9.
  EXPECT_EQ(screens[4].at(1, 23).background, 9);
  EXPECT_EQ(screens[4].at(1, 24).background, 0);
  EXPECT_EQ(screens[4].at(3, 1).foreground, 2);
  EXPECT_EQ(row(9), "Your master is Cowled Sentinel");

  // Worked from the values set above: the maximum rises from 20 to 30 and the hit points are
  // filled up to it, and the fights go from 7 to 12. The experience is not spent.
  save::CharacterRecord promoted = wanderer();
  promoted.experience = 100;
  promoted.level = 2;
  promoted.maxHitPoints = 30;
  promoted.hitPoints = 30;
  promoted.monsterFights = 12;
  promoted.charm = 15;
  promoted.attack = 35;
  promoted.defense = 15;
  save::StatsRecord promotedStats = wandererStats();
  promotedStats.strength = 25;
  promotedStats.dexterity = 16;
  EXPECT_EQ(game.character, promoted);
  EXPECT_EQ(game.stats, promotedStats);
  // The grounds entered after the promotion stored it; the comparison covers the whole file.
  EXPECT_EQ(folder.read("PLAYER.DAT"), save::characterFileBytes(promoted));
  EXPECT_EQ(folder.read("statz.dat"), save::statsFileBytes(promotedStats));
  // The approval is not used up by the promotion, which the next test relies on.
  EXPECT_EQ(game.run.raiseApproved, 1);
}

TEST_F(MasterTest, OneApprovalPromotesAtEveryMeditation) {
  game.character.experience = 100;
  game.character.hitPoints = 3;
  device.recordScreens(true);
  // One request, then three meditations of one m and two blanks each, with no further request in
  // between.
  device.type("a m  m  m  ");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);

  // Each second screen names the master the grounds showed before it.
  const std::vector<console::Screen>& screens = device.recordedScreens();
  ASSERT_EQ(screens.size(), 11U);
  // The second pages are screens 4, 7 and 10, three apart: grounds, first page, second page.
  EXPECT_EQ(rowOf(screens[4], 5), "you wake up and notice Pudge standing over you.");
  EXPECT_EQ(rowOf(screens[7], 5), "you wake up and notice Cowled Sentinel standing over you.");
  EXPECT_EQ(rowOf(screens[10], 5), "you wake up and notice Vixxie Fracas standing over you.");
  EXPECT_EQ(row(9), "Your master is SilverFang");

  save::CharacterRecord promoted = wanderer();
  // The experience is still 100 although level 2 needs 200, so meditating goes by the approval
  // alone and does not judge again.
  promoted.experience = 100;
  // Against the single promotion above, two more raise charm from 15 to 21, attack from 35 to 55
  // and defense from 15 to 25, so the gains add up level by level.
  promoted.level = 4;
  promoted.maxHitPoints = 44;
  promoted.hitPoints = 44;
  promoted.monsterFights = 30;
  promoted.charm = 21;
  promoted.attack = 55;
  promoted.defense = 25;
  save::StatsRecord promotedStats = wandererStats();
  promotedStats.strength = 45;
  promotedStats.dexterity = 26;
  EXPECT_EQ(game.character, promoted);
  EXPECT_EQ(game.stats, promotedStats);
}

TEST_F(MasterTest, APromotionIsAllowedAfterTheDaysKnockOut) {
  game.character.experience = 100;
  // The day's mark stops a second challenge but not a promotion, and the promotion leaves it as it
  // is.
  game.stats.masterFoughtToday = save::kYes;
  device.type("a m  ");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(game.character.level, 2);
  EXPECT_EQ(game.stats.masterFoughtToday, save::kYes);
}

TEST_F(MasterTest, TheKnockOutWithAClub) {
  const save::CharacterRecord before = game.character;
  // Without an approval the same m that could promote becomes a challenge.
  device.type("m");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);  // waiting at the knock-out's <MORE>

  EXPECT_EQ(screenText(), "\n\n You've made a HUGE boo-boo!\n" + kLongSeparator +
                              "\n"
                              "Before you even have time to think, Pudge whips out his Club\n"
                              "and knocks you out! When you finally come to, you realize that challenging\n"
                              "your better was a HUGE mistake. When will you ever learn?\n"
                              "\n"
                              "\n" +
                              kMore);
  EXPECT_EQ(row(5), "Before you even have time to think, Pudge whips out his Club");
  // screenText() and row() drop trailing blanks, so the blank at the end of the long piece can be
  // seen in the raw row alone.
  EXPECT_EQ(console.screen().rowText(6).substr(0, kKnockedOut.size()), kKnockedOut);
  EXPECT_EQ(console.screen().at(5, 1).foreground, 10);
  EXPECT_EQ(console.screen().at(6, 1).foreground, 10);

  // Marked in memory only; nothing else taken.
  EXPECT_EQ(game.stats.masterFoughtToday, save::kYes);
  EXPECT_EQ(game.character, before);
  save::StatsRecord marked = wandererStats();
  marked.masterFoughtToday = save::kYes;
  EXPECT_EQ(game.stats, marked);
  // These bytes were written on arrival at the grounds, before the challenge, so they do not have
  // the mark yet.
  EXPECT_EQ(folder.read("statz.dat"), save::statsFileBytes(wandererStats()));

  // The grounds that follow store the mark.
  device.type(" ");
  // Starts at the waiting knock-out screen, so the blank leads from there to the grounds.
  EXPECT_EQ(run(ScreenId::KnockOut), -1);
  EXPECT_EQ(row(3), " Training Grounds");
  // Written out byte by byte instead of through statsFileBytes(), so the format itself is checked
  // as well as the mark.
  EXPECT_EQ(folder.read("statz.dat"), "15,11,13,9,\" YES!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
}

struct KnockOutCase {
  double level;
  // The name carries its own leading blank, which separates it from "his" in the sentence.
  std::string weapon;
  std::string row5;
};

// No blank after the comma, since the weapon name starts with one.
void PrintTo(const KnockOutCase& c, std::ostream* out) { *out << "level " << c.level << "," << c.weapon; }

// The expected rows differ widely in length, from 56 characters for the nameless master with fists
// to 78 for the longest master and sword.
class KnockOutFitTest : public GameFixture, public ::testing::WithParamInterface<KnockOutCase> {};

// Whatever the master and the weapon, the weapon name ends row 5 and the
// long piece begins row 6.
TEST_P(KnockOutFitTest, TheWeaponNameEndsRowFive) {
  const KnockOutCase& c = GetParam();
  game.character = wanderer();
  game.character.level = c.level;
  game.character.weapon = c.weapon;
  game.stats = wandererStats();
  device.type("m");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(row(5), c.row5);
  // row() drops trailing blanks, so the last character of the expected text is cut off to match.
  EXPECT_EQ(row(6), kKnockedOut.substr(0, kKnockedOut.size() - 1));
  EXPECT_EQ(row(7), "your better was a HUGE mistake. When will you ever learn?");
  EXPECT_EQ(row(8), "");
}

// Level 13 has no master name, which leaves two blanks before "whips"; the row break must hold
// there too.
INSTANTIATE_TEST_SUITE_P(
    MastersAndWeapons, KnockOutFitTest,
    ::testing::Values(
        KnockOutCase{1, " Club", "Before you even have time to think, Pudge whips out his Club"},
        KnockOutCase{11, " Night Sword",
                     "Before you even have time to think, O. Pask Ferrimon whips out his Night Sword"},
        KnockOutCase{9, " Psi-Dagger", "Before you even have time to think, Zo'Fell whips out his Psi-Dagger"},
        KnockOutCase{13, " Fists", "Before you even have time to think,  whips out his Fists"}));

TEST_F(MasterTest, TheSecondChallengeOfTheDayIsRefused) {
  // The first m is the knock-out, the blank returns to the grounds, and the second m meets the
  // mark.
  device.type("m m");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(screenText(), "\n\n Fighting with Pudge\n" + kLongSeparator +
                              "\n"
                              "I'd love to fight you again, but I just don't think you could handle it.\n"
                              "\n"
                              "\n"
                              "Oh well. Maybe tomorrow.\n"
                              "\n" +
                              kMore);
  // The title has 20 characters with Pudge's name, so its closing blank is at column 21.
  EXPECT_EQ(console.screen().at(3, 21).background, 9);  // the blank after the name
  EXPECT_EQ(console.screen().at(3, 22).background, 0);
  EXPECT_EQ(console.screen().at(5, 1).foreground, 2);
  EXPECT_EQ(console.screen().at(8, 1).foreground, 10);
  save::StatsRecord marked = wandererStats();
  marked.masterFoughtToday = save::kYes;
  EXPECT_EQ(game.character, wanderer());
  EXPECT_EQ(game.stats, marked);
}

// First run of the day: the knock-out, stored by the grounds, then quitting.
class RestartTest : public GameFixture {
 protected:
  void SetUp() override {
    saveCharacter(wanderer(), wandererStats());
    // Two blanks pass the weather and the stats, t enters the grounds, m challenges, a blank
    // returns to the grounds, and l and q leave the game. Quitting saves nothing, so the return to
    // the grounds is what puts the mark on disk.
    device.type("  tm lq");
    ASSERT_EQ(run(), 0);
    // Without the stored mark the tests below would prove nothing, so setup fails here at once.
    ASSERT_EQ(folder.read("statz.dat"), "15,11,13,9,\" YES!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
  }
};

TEST_F(RestartTest, TheSameDayAfterARestartIsRefused) {
  const std::string player = folder.read("PLAYER.DAT");
  const std::string stats = folder.read("statz.dat");
  // The same clock means the same date, so the mark read from the file still counts.
  LaterRun later(clock, folder.path());
  later.device.recordScreens(true);
  later.device.type("  tm ");
  EXPECT_EQ(later.run(), -1);  // back at the grounds

  const std::vector<console::Screen>& screens = later.device.recordedScreens();
  ASSERT_EQ(screens.size(), 5U);  // weather, stats, town, grounds, refusal
  EXPECT_EQ(rowOf(screens[4], 3), " Fighting with Pudge");
  EXPECT_EQ(rowOf(screens[4], 5), "I'd love to fight you again, but I just don't think you could handle it.");
  EXPECT_EQ(later.row(3), " Training Grounds");
  // The grounds wrote the files again during this run, yet with the same contents: a refusal
  // changes no stored value.
  EXPECT_EQ(folder.read("PLAYER.DAT"), player);
  EXPECT_EQ(folder.read("statz.dat"), stats);
}

TEST_F(RestartTest, ANewDayBringsTheChallengeBack) {
  // The date must change before the later start, which reads the clock and the stored mark
  // together.
  clock.setDate("03-08-2025");
  LaterRun later(clock, folder.path());
  later.device.type("  tm");
  EXPECT_EQ(later.run(), -1);
  EXPECT_EQ(later.row(3), " You've made a HUGE boo-boo!");
  EXPECT_EQ(later.row(5), "Before you even have time to think, Pudge whips out his Club");
  // Set again by the new challenge. That the old mark was lifted is shown by the knock-out above,
  // since a refusal has another title.
  EXPECT_EQ(later.game.stats.masterFoughtToday, save::kYes);
}

TEST_F(MasterTest, QuittingLosesTheApproval) {
  game.character.experience = 100;
  // Saved with the 100 experience, as both program starts load the character from the folder.
  saveCharacter(game.character, game.stats);
  device.type("  ta lq");
  ASSERT_EQ(run(), 0);
  // Makes sure that the approval was there when the first run ended, so that the knock-out below
  // can only come from losing it.
  ASSERT_EQ(game.run.raiseApproved, 1);

  LaterRun later(clock, folder.path());
  // The later run meditates without asking. The experience on disk would be enough, but the
  // approval was in the first run's memory alone.
  later.device.type("  tm");
  EXPECT_EQ(later.run(), -1);
  EXPECT_EQ(later.row(3), " You've made a HUGE boo-boo!");
  EXPECT_EQ(later.game.character.level, 1);
}

}  // namespace
}  // namespace game::testing
