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
  std::string text = screen.rowText(r);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The characters of a row that stand on background 9: a title band,
// trailing blank included.
std::string bandOf(const console::Screen& screen, int r) {
  std::string band;
  for (int column = 1; column <= console::kColumns; ++column) {
    const console::Cell& cell = screen.at(r, column);
    if (cell.background == 9) band += static_cast<char>(cell.character);
  }
  return band;
}

constexpr const char* kLongSeparator =
    "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-";
constexpr const char* kApproval = "Congratulations! That training's finally paid off!";

struct RequestCase {
  double level;
  double experience;
  std::string master;  // as the chat title names it
  std::string answer;  // row 5 of the answer screen
};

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
  const bool approves = c.answer == kApproval;
  game.run.raiseApproved = approves ? 0 : 1;

  device.type("a");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);  // waiting at the answer's <MORE>

  EXPECT_EQ(bandOf(console.screen(), 3), " Chattin' with " + c.master + " ");
  EXPECT_EQ(row(4), kLongSeparator);
  EXPECT_EQ(row(5), c.answer);
  EXPECT_EQ(row(10), std::string(39, ' ') + "<MORE>");
  EXPECT_EQ(game.run.raiseApproved, approves ? 1 : 0);
}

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
  void SetUp() override {
    game.character = wanderer();
    game.stats = wandererStats();
  }
};

TEST_F(TrainingGroundsTest, TheGroundsScreen) {
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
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
    device.type("xq?1 ").press(console::extendedKey(console::scan::kUp)).type(c.key);
    EXPECT_EQ(runOne(ScreenId::TrainingGrounds), c.goesTo) << "key " << c.key;
    EXPECT_EQ(device.keysLeft(), 0U) << "key " << c.key;
  }
}

TEST_F(TrainingGroundsTest, EveryArrivalRewritesBothFiles) {
  saveCharacter(game.character, game.stats);
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  const auto backdate = [&] {
    for (const char* name : {"PLAYER.DAT", "statz.dat"}) std::filesystem::last_write_time(folder / name, longAgo);
  };
  const auto rewritten = [&] {
    return std::filesystem::last_write_time(folder / "PLAYER.DAT") > longAgo &&
           std::filesystem::last_write_time(folder / "statz.dat") > longAgo;
  };

  backdate();
  game.character.gold = 1234;  // changed in memory only, as a place would
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_TRUE(rewritten());
  EXPECT_EQ(readFile("PLAYER.DAT"), save::characterFileBytes(game.character));
  EXPECT_EQ(readFile("statz.dat"), save::statsFileBytes(game.stats));

  // Nothing changed since: the files are written again all the same.
  backdate();
  const std::string player = readFile("PLAYER.DAT");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_TRUE(rewritten());
  EXPECT_EQ(readFile("PLAYER.DAT"), player);
}

TEST_F(TrainingGroundsTest, AskingWritesNothingAndChangesNoField) {
  game.character.experience = 100;
  const save::CharacterRecord before = game.character;
  const save::StatsRecord statsBefore = game.stats;
  EXPECT_EQ(run(ScreenId::LevelRaise), -1);  // waiting at the approval's <MORE>
  EXPECT_EQ(row(5), kApproval);
  EXPECT_FALSE(fileExists("PLAYER.DAT"));
  EXPECT_FALSE(fileExists("statz.dat"));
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
  ASSERT_EQ(screens.size(), 10U);
  EXPECT_EQ(rowOf(screens[1], 5), kApproval);
  EXPECT_EQ(rowOf(screens[3], 5), kApproval);
  EXPECT_EQ(rowOf(screens[5], 1), " Increasing your Power");
  EXPECT_EQ(bandOf(screens[8], 3), " Chattin' with Cowled Sentinel ");
  EXPECT_EQ(rowOf(screens[8], 5), "You need about 100 more XP");
  EXPECT_EQ(game.run.raiseApproved, 0);
  // The meditation after the shortfall is the challenge, not a promotion.
  EXPECT_EQ(row(3), " You've made a HUGE boo-boo!");
  EXPECT_EQ(game.character.level, 2);
}

TEST_F(TrainingGroundsTest, AnApprovalOutlastsAVisitToTown) {
  game.character.experience = 100;
  device.type("a lt").type("m");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(row(1), " Increasing your Power");
  EXPECT_EQ(row(3), "You have done well Wanderer. It is now time for me to promote");
}

TEST_F(TrainingGroundsTest, AboveTheTopLevelNoMasterIsNamedAtFirst) {
  game.character.level = 13;
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(row(9), "Your master is");
  EXPECT_EQ(row(12), "(M)editate with");
  EXPECT_EQ(game.run.masterName, "");
}

TEST_F(TrainingGroundsTest, ThePromotionPastTheTopLevelKeepsTheLastMaster) {
  game.character.level = 12;
  game.character.experience = 1000000;
  device.type("a m  a");
  EXPECT_EQ(run(ScreenId::TrainingGrounds), -1);
  EXPECT_EQ(game.character.level, 13);
  EXPECT_EQ(bandOf(console.screen(), 3), " Chattin' with Frostspire ");
  EXPECT_EQ(row(5), kApproval);  // judged by the first master
  device.type(" ");
  EXPECT_EQ(run(ScreenId::Approval), -1);
  EXPECT_EQ(row(9), "Your master is Frostspire");
  EXPECT_EQ(row(12), "(M)editate with Frostspire");
}

}  // namespace
}  // namespace game::testing
