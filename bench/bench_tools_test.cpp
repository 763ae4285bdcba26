// Tests of the benchmarks' own tools: the terminal reader and the reading of
// system call traces. The figures are only as right as these.
#include <gtest/gtest.h>

#include <sstream>

#include "terminal_screen.h"
#include "write_count.h"

namespace bench {
namespace {

TEST(TerminalScreen, PlacesTextColoursAndTheCursor) {
  TerminalScreen t;
  t.feed("\x1b[3;5H\x1b[92m\x1b[44mhi\x1b[38;5;200mx\x1b[0m!");
  EXPECT_EQ(t.rowText(3), "    hix!");
  EXPECT_EQ(t.at(3, 5).foreground, 10);
  EXPECT_EQ(t.at(3, 5).background, 4);
  EXPECT_EQ(t.at(3, 7).foreground, 200);
  EXPECT_EQ(t.at(3, 8).foreground, -1);
  EXPECT_EQ(t.at(3, 8).background, -1);
  EXPECT_EQ(t.cursorRow(), 3);
  EXPECT_EQ(t.cursorColumn(), 9);
}

TEST(TerminalScreen, WrapsOnlyWhenTheNextCharacterComes) {
  TerminalScreen t;
  t.feed("\x1b[1;79Hab");
  EXPECT_EQ(t.cursorRow(), 1);
  EXPECT_EQ(t.cursorColumn(), 80);
  t.feed("\rc");  // a carriage return cancels the wrap
  EXPECT_EQ(t.rowText(1).substr(0, 1), "c");
  t.feed("\x1b[1;80HXY");
  EXPECT_EQ(t.rowText(2), "Y");
}

TEST(TerminalScreen, ScrollsInsideItsRegion) {
  TerminalScreen t;
  t.feed("\x1b[1;1Htop\x1b[2;1Hone\x1b[3;1Htwo\x1b[2;3r\x1b[3;1H\n");
  EXPECT_EQ(t.rowText(1), "top");
  EXPECT_EQ(t.rowText(2), "two");
  EXPECT_EQ(t.rowText(3), "");
}

TEST(TerminalScreen, ErasesWithTheCurrentBackground) {
  TerminalScreen t;
  t.feed("abcdef\x1b[1;3H\x1b[41m\x1b[2X");
  EXPECT_EQ(t.rowText(1), "ab  ef");
  EXPECT_EQ(t.at(1, 3).background, 1);
  t.feed("\x1b[1;2H\x1b[K");
  EXPECT_EQ(t.rowText(1), "a");
  EXPECT_EQ(t.at(1, 80).background, 1);
}

TEST(TerminalScreen, ReadsUtf8AndLineDrawingSplitAcrossReads) {
  TerminalScreen t;
  t.feed("\xe2\x96");
  t.feed("\x91\x1b(0q\x1b(Bq");
  EXPECT_EQ(t.rowText(1), "\xe2\x96\x91\xe2\x94\x80q");  // light shade, a line, q
}

TEST(TerminalScreen, SequencesSplitAcrossReadsStillAct) {
  TerminalScreen t;
  t.feed("\x1b[1");
  t.feed("0;2");
  t.feed("0Hz");
  EXPECT_EQ(t.at(10, 20).glyph, U'z');
}

TEST(TerminalScreen, KnowsWhatTheBytesDid) {
  struct Case {
    const char* bytes;
    bool onlyMoves;
    long queries;
  };
  const Case cases[] = {
      {"", true, 0},
      {"\x1b[22;24H", true, 0},
      {"\r\x1b[5d", true, 0},
      {"\x1b[22;24Hx", false, 0},
      {"\x1b[m", false, 0},
      {"\x1b[K", false, 0},
      {"\x1b[6n", false, 1},
      {"\x1b[>c", false, 1},
      {"\x1b]11;?\x07", false, 1},
  };
  for (const Case& c : cases) {
    TerminalScreen t;
    const OutputKinds kinds = t.feed(c.bytes);
    EXPECT_EQ(kinds.onlyCursorMoves(), c.onlyMoves) << c.bytes;
    EXPECT_EQ(kinds.queries, c.queries) << c.bytes;
  }
}

TEST(TerminalScreen, ChangedCellsAreTheOnesThatLookDifferent) {
  TerminalScreen before;
  TerminalScreen after;
  // A blank's foreground does not show; its background and a glyph do.
  after.feed("\x1b[31m \x1b[42m \x1b[0mx");
  EXPECT_EQ(TerminalScreen::changedCells(before.cells(), after.cells()), 2);
  // Reverse video shows.
  TerminalScreen reversed;
  reversed.feed("\x1b[7m ");
  EXPECT_EQ(TerminalScreen::changedCells(before.cells(), reversed.cells()), 0);
  reversed.feed("\x1b[1;1H\x1b[7;31m ");
  EXPECT_EQ(TerminalScreen::changedCells(before.cells(), reversed.cells()), 1);
}

TEST(WriteCount, CountsTheTerminalWritesBetweenWaits) {
  std::istringstream log(
      "  812 read(3</usr/lib/libc.so.6>, \"\\177ELF\"..., 832) = 832\n"
      "  812 write(1</dev/pts/3>, \"\\33[?1049h\"..., 53) = 53\n"
      "  812 write(1</dev/pts/3>, \"\\33[H\\33[2J\", 7) = 7\n"
      "  812 write(5</tmp/g/.PLAYER.DAT.x>, \"Wanderer\", 8) = 8\n"
      "  812 poll([{fd=0</dev/pts/3>, events=POLLIN}], 1, 0) = 0 (Timeout)\n"
      "  812 write(1</dev/pts/3>, \"x\", 1) = 1\n"
      "  812 poll([{fd=0</dev/pts/3>, events=POLLIN}, {fd=4<pipe:[1]>, events=POLLIN}], 2, -1) = 1\n"
      "  812 read(0</dev/pts/3>, \"v\", 256) = 1\n"
      "  812 write(1</dev/pts/3>, \"\\33[5d\", 4) = 4\n"
      "  812 poll([{fd=0</dev/pts/3>, events=POLLIN}], 2, -1) = 1\n"
      "  812 write(1</dev/pts/3>, \"bye\", 3) = 3\n"
      "  812 +++ exited with 0 +++\n");
  const WriteCount count = countTerminalWrites(log);
  EXPECT_EQ(count.frames, 2);  // the poll with no time is no wait
  EXPECT_EQ(count.writes, 4);
  EXPECT_EQ(count.framesWithMoreWrites, 1);
  EXPECT_EQ(count.mostWritesInAFrame, 3);
  EXPECT_EQ(count.writesAtTheEnd, 1);
}

}  // namespace
}  // namespace bench
