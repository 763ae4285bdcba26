/*
 * Checks how typed lines become text or numbers, on two levels. The table tests hand lines
 * straight to the parsing functions. The fixture tests place the cursor, queue keys on a scripted
 * device and then call enterText or enterNumber, which echoes the keys and asks again after a
 * refused line. The value returned is checked, and where the display matters, the rows left on the
 * screen.
 */
#include <gtest/gtest.h>

#include "console/common/entry_rules.h"
#include "console/model/console.h"
#include "console/model/scripted_device.h"

namespace console {
namespace {

TEST(TextEntryRules, Table) {
  struct Case {
    const char* line;
    // No value means the line is refused, unlike an empty line, which is accepted as empty text.
    // Blanks are trimmed outside quotes only.
    std::optional<std::string> text;
  } cases[] = {
      {"Wanderer", "Wanderer"},
      {"   Wanderer  ", "Wanderer"},
      {"\t Wanderer", "Wanderer"},
      {"", ""},
      {"two, words", std::nullopt},
      {"\"two, words\"", "two, words"},
      {"\"  spaced\"  ", "  spaced"},
      {"\"quoted\" tail", std::nullopt},
      {"\"no closing quote", "no closing quote"},
      {"inner\"quote", "inner\"quote"},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTextEntry(c.line), c.text) << "line [" << c.line << "]";
}

TEST(NumberEntryRules, Table) {
  using O = NumberEntry::Outcome;
  struct Case {
    const char* line;
    O outcome;
    // Compared for accepted lines only, so the zeros beside Refused and Overflow are fillers. A
    // number too small for a double, such as 1E-999, is accepted as 0.
    double value;
  } cases[] = {
      {"42", O::Accepted, 42},       {"  42  ", O::Accepted, 42},    {"", O::Accepted, 0},
      {"   ", O::Accepted, 0},       {"-3", O::Accepted, -3},        {"+7", O::Accepted, 7},
      {".5", O::Accepted, 0.5},      {"2.5", O::Accepted, 2.5},      {"1.", O::Accepted, 1},
      {"1E+07", O::Accepted, 1e7},   {"1.234568E+07", O::Accepted, 12345680},
      {"8.796093022208D+15", O::Accepted, 8796093022208000.0},      {"1d3", O::Accepted, 1000},
      {"abc", O::Refused, 0},        {"12abc", O::Refused, 0},       {"1,2", O::Refused, 0},
      {"1 2", O::Refused, 0},        {".", O::Refused, 0},           {"-", O::Refused, 0},
      {"1E", O::Refused, 0},         {"0x10", O::Refused, 0},        {"inf", O::Refused, 0},
      {"nan", O::Refused, 0},        {"- 5", O::Refused, 0},         {"1E999", O::Overflow, 0},
      {"-1D400", O::Overflow, 0},    {"1E-999", O::Accepted, 0},
  };
  for (const auto& c : cases) {
    const NumberEntry entry = parseNumberEntry(c.line);
    EXPECT_EQ(entry.outcome, c.outcome) << "line [" << c.line << "]";
    if (c.outcome == O::Accepted) {
      EXPECT_EQ(entry.value, c.value) << "line [" << c.line << "]";
    }
  }
}

class LineEntryTest : public ::testing::Test {
 protected:
  // Members are built in the order declared: the clock first, then the device that points to it,
  // then the console that takes both.
  FakeClock clock{0};
  ScriptedDevice device{&clock};
  Console console{device, clock};

  std::string row(int r) const {
    std::string text = console.screen().rowText(r);
    // In a blank row nothing is found; npos + 1 wraps to 0, so the whole text is erased.
    return text.erase(text.find_last_not_of(' ') + 1);
  }
};

TEST_F(LineEntryTest, ARefusedEntryLeavesAnEmptyRowThenRedoFromStart) {
  console.placeCursor(10, 1);
  device.type("abc\r42\r");
  EXPECT_EQ(console.enterNumber(), 42);
  EXPECT_EQ(row(10), "abc");
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(row(12), "Redo from start");
  EXPECT_EQ(row(13), "42");
  EXPECT_EQ(console.cursorRow(), 14);
  EXPECT_EQ(console.cursorColumn(), 1);
}

TEST_F(LineEntryTest, OverflowComesBeforeRedoFromStart) {
  console.placeCursor(10, 1);
  // 1E400 is beyond a double's range. Its extra message takes row 12, so the second entry lands on
  // row 14 instead of 13.
  device.type("1E400\r7\r");
  EXPECT_EQ(console.enterNumber(), 7);
  EXPECT_EQ(row(11), "");
  EXPECT_EQ(row(12), "Overflow");
  EXPECT_EQ(row(13), "Redo from start");
  EXPECT_EQ(row(14), "7");
}

TEST_F(LineEntryTest, CommaOutsideQuotesIsRefusedAndInsideKept) {
  console.placeCursor(10, 42);
  device.type("a,b\r\"a,b\"\r");
  EXPECT_EQ(console.enterText(), "a,b");
  EXPECT_EQ(row(12), "Redo from start");
}

TEST_F(LineEntryTest, BackspaceAndEscEditTheLineOnScreen) {
  console.setColour(15, 9);
  console.placeCursor(5, 1);
  // The line goes from abc to ab to abd, Esc empties it, and xy loses its y.
  device.type("abc\bd").press("\x1b").type("xy\b\r");
  EXPECT_EQ(console.enterText(), "x");
  EXPECT_EQ(row(5), "x");
  EXPECT_EQ(console.screen().at(5, 1).background, 9);  // the echo takes the current colours
}

TEST_F(LineEntryTest, BackspaceAtTheStartDoesNothing) {
  console.placeCursor(5, 3);
  device.type("\b\bok\r");
  EXPECT_EQ(console.enterText(), "ok");
  EXPECT_EQ(row(5), "  ok");
}

TEST_F(LineEntryTest, TheLineHoldsAtMost255CharactersAndRingsTheBell) {
  console.placeCursor(1, 1);
  device.type(std::string(257, 'a') + "\r");
  EXPECT_EQ(console.enterText(), std::string(255, 'a'));
  EXPECT_EQ(device.bells(), 2);
  // 255 characters fill rows 1 to 3 and 15 columns of row 4.
  EXPECT_EQ(row(4), std::string(15, 'a'));
}

TEST_F(LineEntryTest, ExtendedKeysAreIgnored) {
  console.placeCursor(1, 1);
  // Had the key moved the cursor left, the 2 would not have followed the 1.
  device.type("1").press(extendedKey(scan::kLeft)).type("2\r");
  EXPECT_EQ(console.enterNumber(), 12);
}

TEST_F(LineEntryTest, BackspaceAcrossAWrappedRow) {
  console.placeCursor(1, 79);
  // The a lands in column 79, b in column 80 and c on row 2, so the second backspace has to return
  // to row 1.
  device.type("abc\b\b\r");
  EXPECT_EQ(console.enterText(), "a");
  EXPECT_EQ(row(1), std::string(78, ' ') + "a");
  EXPECT_EQ(row(2), "");
}

}  // namespace
}  // namespace console
