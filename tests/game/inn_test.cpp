/*
 * Checks the inn's menu, its two conversations and the keeper's form of address by running the
 * real screens on scripted keys. The texts are examined by letting the keys run out: run then
 * returns -1 and the console still holds the screen that was waiting. Characters are compared
 * through the text dump, colours through colourRow and single cells. Character and stats are set
 * in memory, so only the last test, which saves them first, has files to watch.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/inn.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

// 37 pairs and a closing dash make 75 characters. Inside this unnamed namespace the name hides the
// header's string_view, and a std::string can be joined to a literal with +.
const std::string kLongSeparator = [] {
  std::string s;
  for (int i = 0; i < 37; ++i) s += "-=";
  return s + "-";
}();
const std::string kMore = std::string(39, ' ') + "<MORE>";

// One row of the foreground dump: a hex digit per non-blank cell.
std::string colourRow(const console::Screen& screen, int r) {
  std::istringstream dump(screen.foregroundText());
  std::string line;
  // Reads r lines, so rows count from 1. A dump that ends earlier gives an empty string, on which
  // the callers' [0] is still defined and yields a null character that fails the comparison.
  for (int i = 1; i <= r; ++i) {
    if (!std::getline(dump, line)) return "";
  }
  return line;
}

class InnTest : public GameFixture {
 protected:
  void SetUp() override {
    game.character = wanderer();
    game.stats = wandererStats();
  }
};

TEST_F(InnTest, TheInnScreen) {
  // No key is scripted, so the menu's first wait ends the run.
  EXPECT_EQ(run(ScreenId::Inn), -1);
  EXPECT_EQ(screenText(), "\n\n MossGlen Inn\n" + kLongSeparator +
                              "\n"
                              "As you enter the MossGlen Inn, you notice that there is quite a lot of\n"
                              "lumber and carpentry tools scattered throughout the place.\n"
                              "\n"
                              "\n"
                              "A jovial-looking man approaches you and asks 'How can I help you today?'\n"
                              "\n"
                              "(W)ho owns this dump?\n"
                              "(C)an I get a room?\n"
                              "(L)eave this dusty place");
  EXPECT_EQ(colourRow(console.screen(), 5)[0], '2');
  EXPECT_EQ(colourRow(console.screen(), 9)[0], 'a');
  // "(W)ho" gives "adaaa": the key letter is in colour 13, the rest of the line in 10.
  EXPECT_EQ(colourRow(console.screen(), 11), "adaaa aaaa aaaa aaaaa");
  // The title takes 13 columns and one blank follows it, so the bar ends at column 14; only the
  // background can show that blank, as the text dump drops it.
  EXPECT_EQ(console.screen().at(3, 14).background, 9);
  EXPECT_EQ(console.screen().at(3, 15).background, 0);
}

TEST_F(InnTest, OnlyTheSixMenuKeysLeadAnywhere) {
  struct KeyCase {
    std::string key;
    ScreenId goesTo;
  };
  const std::vector<KeyCase> cases{
      {"w", ScreenId::InnOwnership}, {"W", ScreenId::InnOwnership}, {"c", ScreenId::InnRoom},
      {"C", ScreenId::InnRoom},      {"l", ScreenId::TownSquare},   {"L", ScreenId::TownSquare},
  };
  for (const KeyCase& c : cases) {
    // Nine keys that the menu must pass over come before the one under test. Were one of them to
    // lead somewhere, runOne would return early and leave keys behind.
    device.type("xaqm?1 \r").press(console::extendedKey(console::scan::kF1)).type(c.key);
    EXPECT_EQ(runOne(ScreenId::Inn), c.goesTo) << "key " << c.key;
    EXPECT_EQ(device.keysLeft(), 0U) << "key " << c.key;
  }
}

TEST_F(InnTest, TheOwnershipConversation) {
  device.type("w");
  EXPECT_EQ(run(ScreenId::Inn), -1);
  EXPECT_EQ(screenText(), "\n\n Enquiring Minds Want to Know\n"
                          "\n"
                          "So who owns this dump anyhow? you ask the man.\n"
                          "\n"
                          "I know that this place is rather a mess due to construction, but it\n"
                          "is NOT a dump! he says.\n"
                          "\n"
                          "Yeah, whatever. So are ya gonna tell me who owns this joint or not?\n"
                          "\n"
                          "I own it. I bought it from an old friend of mine who lives in\n"
                          "Ashbourne. I hear that he's a successful man now.\n"
                          "\n"
                          "Ashbourne huh? Never heard of it. Well, old man, it's been fun\n"
                          "but I got things to do, so...\n"
                          "\n"
                          "\n"
                          "\n" +
                              kMore);
  const console::Screen& screen = console.screen();
  // Colour follows the speaker: the character's words are in 14 (e), the keeper's in 10 (a), and
  // narration such as "you ask the man" in 2.
  EXPECT_EQ(colourRow(screen, 5), "ee eee eeee eeee eeee eeeeeee 222 222 222 2222");
  EXPECT_EQ(colourRow(screen, 8), "aa aaa a aaaaa 22 22222");
  EXPECT_EQ(colourRow(screen, 12)[0], 'a');
  EXPECT_EQ(colourRow(screen, 16)[0], 'e');
  EXPECT_EQ(colourRow(screen, 20), std::string(39, ' ') + "aaaaaa");
  EXPECT_EQ(screen.at(3, 30).background, 9);
  EXPECT_EQ(screen.at(3, 31).background, 0);
  EXPECT_EQ(screen.at(5, 30).background, 0);
}

TEST_F(InnTest, TheRoomConversation) {
  device.type("c");
  EXPECT_EQ(run(ScreenId::Inn), -1);
  EXPECT_EQ(screenText(), "\n\n Room for Rent?\n"
                          "\n"
                          "Hey old man, can I get a room? you ask.\n"
                          "\n"
                          "Unfortunatly, the Inn is undergoing construction, so there are\n"
                          "no rooms available right now.\n"
                          "\n"
                          "So what do you want me to do? Sleep outside & get attacked by\n"
                          "monsters?\n"
                          "\n"
                          "I'm sorry son, but that's the way it is.\n"
                          "\n"
                          "Yeah, well I didn't really wanna waste my money on this dump anyway.\n"
                          "\n"
                          "\n"
                          "\n"
                          "\n" +
                              kMore);
  const console::Screen& screen = console.screen();
  EXPECT_EQ(colourRow(screen, 5), "eee eee eeee eee e eee e eeeee 222 2222");
  EXPECT_EQ(colourRow(screen, 7)[0], 'a');
  // The wrapped second line of the character's speech keeps its colour.
  EXPECT_EQ(colourRow(screen, 11), "eeeeeeeee");
  EXPECT_EQ(colourRow(screen, 13), "aaa aaaaa aaaa aaa aaaaaa aaa aaa aa aaa");
  EXPECT_EQ(colourRow(screen, 20), std::string(39, ' ') + "aaaaaa");
}

struct AddressCase {
  std::string sex;
  std::string addressBefore;  // from an earlier visit in the same run
  std::string address;
};

// GoogleTest finds this by argument-dependent lookup, so it has to share the namespace of
// AddressCase; failures then show the values rather than raw bytes.
void PrintTo(const AddressCase& c, std::ostream* out) { *out << "sex \"" << c.sex << "\", before \"" << c.addressBefore << "\""; }

class FormOfAddressTest : public GameFixture, public ::testing::WithParamInterface<AddressCase> {};

TEST_P(FormOfAddressTest, TheKeeperAddressesTheCharacterBySex) {
  const AddressCase& c = GetParam();
  game.character = wanderer();
  game.character.sex = c.sex;
  game.stats = wandererStats();
  // Presets what an earlier visit would have left, since the address outlives the screen that set
  // it.
  game.run.formOfAddress = c.addressBefore;
  device.type("c");
  EXPECT_EQ(run(ScreenId::Inn), -1);
  EXPECT_EQ(row(13), "I'm sorry " + c.address + ", but that's the way it is.");
  EXPECT_EQ(game.run.formOfAddress, c.address);
}

// The sex must match exactly, leading blank and capital included: " Female" turns son into ma'am,
// while "Female" leaves son in place.
INSTANTIATE_TEST_SUITE_P(Sexes, FormOfAddressTest,
                         ::testing::Values(AddressCase{" Male", "", "son"}, AddressCase{" Female", "", "ma'am"},
                                           AddressCase{" Female", "son", "ma'am"},
                                           AddressCase{" Male", "ma'am", "son"},
                                           // Any other text leaves the address as it was.
                                           AddressCase{" male", "", ""}, AddressCase{"Female", "son", "son"},
                                           AddressCase{"", "ma'am", "ma'am"}));

TEST_F(InnTest, NeitherPlaceWritesAFile) {
  saveCharacter(game.character, game.stats);
  // Back-dating by a day makes a rewrite visible even when the bytes stay the same; a recent time
  // stamp could hide it.
  const auto longAgo = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24);
  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> before;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    std::filesystem::last_write_time(entry.path(), longAgo);
    const std::string name = entry.path().filename().string();
    // The stamp is read back rather than taken from longAgo, as the file system may store it less
    // finely.
    before[name] = {folder.read(name), std::filesystem::last_write_time(entry.path())};
  }
  ASSERT_EQ(before.size(), 4U);

  device.recordScreens(true);
  // Town, inn, both conversations twice, town, notice, town.
  device.type("iw c W C lx ");
  EXPECT_EQ(run(ScreenId::TownSquare), -1);
  // Twelve keys give twelve screens: the final wait on the town square, where the script is empty,
  // adds none.
  ASSERT_EQ(device.recordedScreens().size(), 12U);
  EXPECT_EQ(row(3), " Town Square");

  std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>> after;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    after[name] = {folder.read(name), std::filesystem::last_write_time(entry.path())};
  }
  // Comparing whole maps also catches a file added or removed.
  EXPECT_EQ(after, before);
  EXPECT_EQ(game.character, wanderer());
  EXPECT_EQ(game.stats, wandererStats());
}

}  // namespace
}  // namespace game::testing
