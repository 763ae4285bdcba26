#include "console/model/random.h"

#include <gtest/gtest.h>

#include <cstring>

namespace console {
namespace {

// The generator written out step by step, for comparison.
std::uint32_t nextState(std::uint32_t state, float seconds) {
  const double asDouble = seconds;
  unsigned char bytes[8];
  std::memcpy(bytes, &asDouble, 8);
  const unsigned word45 = bytes[4] | (unsigned{bytes[5]} << 8);
  const unsigned word67 = bytes[6] | (unsigned{bytes[7]} << 8);
  state = (state & 0xFFU) | ((word45 ^ word67) << 8);
  return static_cast<std::uint32_t>((static_cast<std::uint64_t>(state) * 16598013U + 12820163U) % 16777216U);
}

TEST(RandomGenerator, FollowsTheReseededGeneratorExactly) {
  RandomGenerator generator;
  std::uint32_t expected = RandomGenerator::kStartState;
  const int clock[] = {0, 1, 99, 4320000, 4320001, 8639999, 123456, 123456};
  for (const int hundredths : clock) {
    const float seconds = secondsOfDay(hundredths);
    expected = nextState(expected, seconds);
    const int drawn = generator.draw(100, seconds);
    EXPECT_EQ(generator.state(), expected);
    EXPECT_EQ(drawn, static_cast<int>(static_cast<double>(expected) / 16777216.0 * 100) + 1);
  }
}

TEST(RandomGenerator, KnownDrawsAtNoon) {
  // Noon is 43200 seconds: the double 0x40E5180000000000, whose upper words
  // 0x40E5 and 0x1800 give the seed word 0x58E5.
  RandomGenerator generator;
  const float noon = secondsOfDay(4320000);
  EXPECT_EQ(noon, 43200.0F);
  generator.draw(10, noon);
  const std::uint32_t seeded = (0x050000U & 0xFFU) | (0x58E5U << 8);
  EXPECT_EQ(generator.state(), (seeded * 16598013ULL + 12820163ULL) % 16777216ULL);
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
