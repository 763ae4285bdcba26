/*
 * Drives a Console on a scripted device and a fake clock, and checks its layout on 25 rows of 80
 * columns, its colours, keys, pauses, random draws and error stop. A test sets up keys or the
 * cursor, makes its calls, then reads back the screen, the cursor or what the device recorded. The
 * device shares the console's clock, so a pause moves on the time that the console reads.
 */
#include "console/model/console.h"

#include <gtest/gtest.h>

#include "console/model/scripted_device.h"

namespace console {
namespace {

class ConsoleTest : public ::testing::Test {
 protected:
  // The order matters: members are built from top to bottom, and the device needs the clock and
  // the console needs both.
  FakeClock clock{0};
  ScriptedDevice device{&clock};
  Console console{device, clock};

  std::string row(int r) const {
    std::string text = console.screen().rowText(r);
    // On a blank row the search gives npos, and npos + 1 wraps to 0, so the whole text is erased
    // and the result is empty.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
};

TEST_F(ConsoleTest, AnItemThatDoesNotFitStartsOnTheNextRow) {
  // From column 70 there are 11 cells left, too few for 20 characters, so row 1 stays empty.
  console.placeCursor(1, 70);
  console.printText("12345678901234567890", kStay);
  EXPECT_EQ(row(1), "");
  EXPECT_EQ(row(2), "12345678901234567890");
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 21);
}

TEST_F(ConsoleTest, AnItemThatJustFitsStaysOnTheRow) {
  console.placeCursor(1, 71);
  console.printText("1234567890", kStay);
  EXPECT_EQ(row(1), std::string(70, ' ') + "1234567890");
  // The row is full: the cursor stands after column 80, and one line end
  // moves it down exactly one row.
  EXPECT_EQ(console.cursorColumn(), 81);
  console.lineEnd();
  EXPECT_EQ(console.cursorRow(), 2);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, AnItemLongerThanARowWrapsAtColumn80) {
  const std::string text(100, 'x');
  console.placeCursor(3, 1);
  console.printText(text, kLineEnd);
  EXPECT_EQ(row(3), std::string(80, 'x'));
  EXPECT_EQ(row(4), std::string(20, 'x'));
  EXPECT_EQ(console.cursorRow(), 5);
}

TEST_F(ConsoleTest, NumbersAreItemsToo) {
  console.placeCursor(1, 78);
  console.printNumber(500.0, kStay);
  // The number brings a leading blank and needs four cells, but columns 78 to 80 offer three.
  EXPECT_EQ(row(2), " 500");
}

TEST_F(ConsoleTest, ALineEndOnRow24ScrollsRows1To24Only) {
  console.placeCursor(25, 1);
  console.printText("bottom row", kStay);
  console.placeCursor(1, 1);
  console.printText("top", kStay);
  console.setColour(7, 9);
  console.placeCursor(24, 1);
  console.printText("last text row", kLineEnd);
  EXPECT_EQ(row(1), "");
  // The text was written on row 24 and moved up one with the scroll; row 25 took no part.
  EXPECT_EQ(row(23), "last text row");
  EXPECT_EQ(row(24), "");
  EXPECT_EQ(row(25), "bottom row");
  EXPECT_EQ(console.cursorRow(), 24);
  EXPECT_EQ(console.screen().at(24, 1).background, 9);  // the new row takes the current background
}

TEST_F(ConsoleTest, ClearScreenUsesTheCurrentBackgroundAndHomesTheCursor) {
  console.setColour(15, 9);
  console.placeCursor(10, 10);
  console.clearScreen();
  EXPECT_EQ(console.screen().at(25, 80).background, 9);
  EXPECT_EQ(console.cursorRow(), 1);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(ConsoleTest, SetColourWithOneArgumentKeepsTheBackground) {
  console.setColour(15, 9);
  console.setColour(10);
  EXPECT_EQ(console.foreground(), 10);
  EXPECT_EQ(console.background(), 9);
}

TEST_F(ConsoleTest, AKeyDuringAPauseEndsItAndIsPolledNext) {
  device.pressDuringPause("q");
  console.pauseSeconds(2);
  // The pause that the key broke off is not recorded by the device.
  EXPECT_TRUE(device.pauses().empty());
  EXPECT_EQ(console.pollKey(), "q");
  EXPECT_EQ(console.pollKey(), "");
}

TEST_F(ConsoleTest, APauseLastsWholeTicks) {
  console.pauseSeconds(1);
  console.pauseSeconds(2);
  ASSERT_EQ(device.pauses().size(), 2U);
  EXPECT_EQ(device.pauses()[0].count(), 989);   // 18 ticks
  EXPECT_EQ(device.pauses()[1].count(), 1977);  // 36 ticks
  // Each pause is cut to whole hundredths by itself: 989 ms adds 98 and 1977 ms adds 197. Cutting
  // the sum of 2966 ms would give 296 instead of 295.
  EXPECT_EQ(clock.hundredthsSinceMidnight(), 98 + 197);
}

TEST_F(ConsoleTest, AnExtendedKeyIsTwoCharactersAndNeverAMenuKey) {
  device.press(extendedKey(scan::kUp)).type("f");
  const KeyText first = console.nextKey();
  EXPECT_EQ(first.size(), 2U);
  EXPECT_EQ(first[0], '\0');
  EXPECT_NE(first, "H");  // the Up arrow's scan code is 'H'
  EXPECT_EQ(console.nextKey(), "f");
}

TEST_F(ConsoleTest, DrawRandomReseedsFromTheClock) {
  RandomGenerator reference;
  clock.set(4321099);
  // The console has drawn nothing yet, so a fresh generator given the same seconds must give the
  // same number.
  const int expected = reference.draw(6, secondsOfDay(4321099));
  EXPECT_EQ(console.drawRandom(6), expected);
}

TEST_F(ConsoleTest, ErrorStopPrintsTheFailureAndWaitsAtATerminal) {
  device.setInteractive(true);
  device.type("k");
  console.placeCursor(5, 1);
  console.runtimeErrorStop("File not found", {0x1B3C, 0x0010});
  // The cursor stood at the start of row 5, yet the message begins one row lower.
  EXPECT_EQ(row(6), "File not found in module MAIN     at address 1B3C:0010");
  EXPECT_EQ(row(8), "Hit any key to return to system");
  EXPECT_EQ(device.keysLeft(), 0U);
}

TEST_F(ConsoleTest, ErrorStopWithoutATerminalDoesNotWait) {
  device.type("k");
  console.runtimeErrorStop("Input past end of file", {0x1B3C, 0x0020});
  EXPECT_EQ(row(2), "Input past end of file in module MAIN     at address 1B3C:0020");
  // The key is still waiting, which shows that the stop never asked for one.
  EXPECT_EQ(device.keysLeft(), 1U);
}

}  // namespace
}  // namespace console
