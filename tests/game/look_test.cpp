/*
 * Tests the shared drawing helpers and the menu key match on a bare console, without a game or a
 * folder. The drawing tests script one key for the wait at <MORE>, call the helpers and compare
 * the dumps of characters and colours; keysLeft then shows that the key was taken.
 */
#include "game/look.h"

#include <gtest/gtest.h>

#include <string>

#include "console/model/console.h"
#include "console/model/scripted_device.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

class LookTest : public ::testing::Test {
 protected:
  // The order of these members matters: the device takes the clock's address, and the console is
  // built from both.
  console::FakeClock clock{0};
  console::ScriptedDevice device{&clock};
  console::Console console{device, clock};
};

TEST_F(LookTest, TitleBarMenuLineAndMorePrompt) {
  device.type("x");
  titleBar(console, " Town Square ", 10, Separator::Short);
  menuLine(console, 7, 1, 'F', ")ight Something");
  morePrompt(console, 10);
  EXPECT_EQ(console.screen().text(),
            "\n\n"
            " Town Square\n"
            "-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-=-\n"
            "\n\n"
            "(F)ight Something\n"
            "\n\n"
            "                                       <MORE>");
  // Thirteen nines cover the title with both its outer blanks; the text dump drops the last one.
  EXPECT_EQ(console.screen().backgroundText(), "\n\n9999999999999");
  EXPECT_EQ(trimmed(console.screen().rowText(4)).size(), 65U);
  EXPECT_EQ(console.screen().foregroundText(),
            "\n\n"
            " ffff ffffff\n" +
                std::string(65, 'a') +
                "\n\n\n"
                "adaaaaa aaaaaaaaa\n\n\n" +
                std::string(39, ' ') + "aaaaaa");
  EXPECT_EQ(device.keysLeft(), 0U);
}

TEST_F(LookTest, TheNoticeScreenSkipsEmptyLines) {
  device.type("x");
  // A colour unlike the notice's own shows that showNotice sets its colour itself.
  console.setColour(14, 4);
  showNotice(console, {"First line.", "", "Second line."}, 10);
  EXPECT_TRUE(rowsAre(console.screen().text(),
                      {"", "", "First line.", "Second line.", "", "", "", "", "", placed({{40, "<MORE>"}})}));
  EXPECT_TRUE(rowsAre(console.screen().foregroundText(), {"", "", painted("First line.", 'a'),
                                                          painted("Second line.", 'a'), "", "", "", "", "",
                                                          placed({{40, "aaaaaa"}})}));
  EXPECT_EQ(device.keysLeft(), 0U);
}

TEST(MenuKey, ALetterInEitherCaseAnyOtherKeyOnlyAsItself) {
  struct Case {
    console::KeyText key;
    char menuKey;
    bool chooses;
  };
  // Upper and lower case differ by 32 in ASCII, and so do [ and {, and @ and `, which must not
  // match. The extended F1 key has scan code 59, which is also the code of the semicolon.
  const Case cases[] = {
      {"d", 'D', true},   {"D", 'D', true},  {"e", 'D', false}, {"x", 'X', true},   {"?", '?', true},
      {"1", '1', true},   {"0", '0', true},  {"1", '2', false}, {"", 'D', false},   {"dd", 'D', false},
      {console::extendedKey(console::scan::kF1), ';', false},   {"[", '{', false},  {"@", '`', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + " for " + c.menuKey);
    EXPECT_EQ(isMenuKey(c.key, c.menuKey), c.chooses);
  }
}

}  // namespace
}  // namespace game::testing
