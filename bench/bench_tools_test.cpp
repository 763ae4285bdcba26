// Tests of the benchmarks' own tools: the reading of system call traces. The
// figures are only as right as these.
#include <gtest/gtest.h>

#include <sstream>

#include "write_count.h"

namespace bench {
namespace {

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
