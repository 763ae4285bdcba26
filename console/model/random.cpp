#include "console/model/random.h"

#include <cmath>
#include <cstring>

namespace console {

int RandomGenerator::draw(int n, float secondsSinceMidnight) {
  // Reseed: bits 8 to 23 of the state become the exclusive or of the two
  // upper 16-bit words of the time converted to a double.
  const double time = static_cast<double>(secondsSinceMidnight);
  std::uint64_t bits = 0;
  std::memcpy(&bits, &time, sizeof bits);
  const auto seed = static_cast<std::uint32_t>(((bits >> 32) ^ (bits >> 48)) & 0xFFFFU);
  state_ = (state_ & 0xFFU) | (seed << 8);

  state_ = (state_ * 16598013U + 12820163U) & 0xFFFFFFU;

  const float unit = static_cast<float>(state_) / 16777216.0F;
  // In double precision the product never rounds up to n.
  return static_cast<int>(std::floor(static_cast<double>(unit) * n)) + 1;
}

float secondsOfDay(int hundredthsSinceMidnight) {
  const int wholeSeconds = hundredthsSinceMidnight / 100;
  const int hundredths = hundredthsSinceMidnight % 100;
  return static_cast<float>(wholeSeconds + hundredths / 100.0);
}

}  // namespace console
