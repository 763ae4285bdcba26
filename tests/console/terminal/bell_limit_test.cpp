// One bell per burst of input: reads that follow each other closer than the
// burst gap are one burst.
#include "console/terminal/bell_limit.h"

#include <gtest/gtest.h>

#include <vector>

namespace console {
namespace {

using namespace std::chrono_literals;

TEST(BellLimit, OneBellPerBurstOfInput) {
  struct Read {
    std::chrono::milliseconds at;
    int refused;  // bells asked for after the read
  };
  struct Case {
    const char* what;
    std::vector<Read> reads;
    int rung;
  };
  const std::vector<Case> cases = {
      {"one refused key", {{0ms, 1}}, 1},
      {"a paste in many reads close together", {{0ms, 256}, {1ms, 256}, {2ms, 256}, {60ms, 256}, {150ms, 256}}, 1},
      {"keys typed a human's pace apart", {{0ms, 1}, {150ms, 1}, {300ms, 1}}, 3},
      {"a pause of exactly the gap starts a new burst", {{0ms, 1}, {100ms, 1}}, 2},
      {"a pause just short of the gap does not", {{0ms, 1}, {99ms, 1}}, 1},
      {"a burst with nothing refused rings nothing", {{0ms, 0}, {10ms, 0}}, 0},
      {"the bell comes with the refusal, late in a burst", {{0ms, 0}, {10ms, 0}, {20ms, 5}}, 1},
  };
  for (const Case& c : cases) {
    BellLimit bells;
    int rung = 0;
    for (const Read& read : c.reads) {
      bells.inputAt(BellLimit::Clock::time_point{} + read.at);
      for (int k = 0; k < read.refused; ++k) rung += bells.mayRing() ? 1 : 0;
    }
    EXPECT_EQ(rung, c.rung) << c.what;
  }
}

}  // namespace
}  // namespace console
