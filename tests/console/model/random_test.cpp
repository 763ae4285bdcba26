#include "console/model/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace console {
namespace {

TEST(RandomGenerator, DrawsFromOneClockAfterAnotherAsRecorded) {
  // One generator drawing 1 to 100 at these times of day, in this order: the
  // state after each draw and the number drawn. The same time twice draws
  // anew, since only the upper bits are reseeded.
  struct Draw {
    int hundredths;
    std::uint32_t state;
    int drawn;
  };
  const Draw draws[] = {
      {0, 0xC39EC3, 77},       {1, 0xB2397A, 70},      {99, 0x6C1455, 43},     {4320000, 0xA482C4, 65},
      {4320001, 0x74FD77, 46}, {8639999, 0x211B5E, 13}, {123456, 0xDA8BA9, 86}, {123456, 0x0D76C8, 6},
  };
  RandomGenerator generator;
  EXPECT_EQ(generator.state(), 0x050000U);
  for (const Draw& d : draws) {
    SCOPED_TRACE(d.hundredths);
    EXPECT_EQ(generator.draw(100, secondsOfDay(d.hundredths)), d.drawn);
    EXPECT_EQ(generator.state(), d.state);
  }
}

TEST(RandomGenerator, KnownDrawsAtNoon) {
  // Noon is 43200 seconds: the double 0x40E5180000000000, whose upper words
  // 0x40E5 and 0x1800 give the seed word 0x58E5; the state 0x58E500 then
  // steps to 0x8CEFC3.
  RandomGenerator generator;
  const float noon = secondsOfDay(4320000);
  EXPECT_EQ(noon, 43200.0F);
  EXPECT_EQ(generator.draw(10, noon), 6);
  EXPECT_EQ(generator.state(), 0x8CEFC3U);
}

TEST(RandomGenerator, DrawsStayWithinOneToN) {
  RandomGenerator generator;
  for (int hundredths = 0; hundredths < 8640000; hundredths += 997) {
    EXPECT_EQ(generator.draw(1, secondsOfDay(hundredths)), 1);
    const int drawn = generator.draw(100, secondsOfDay(hundredths));
    ASSERT_GE(drawn, 1);
    ASSERT_LE(drawn, 100);
  }
}

}  // namespace
}  // namespace console
