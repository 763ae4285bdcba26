// The game's random generator: a 24-bit linear congruential generator whose
// upper 16 bits are reseeded from the time of day before every draw.
//
// Offered to: the console's drawRandom. Kept apart so that tests can check
// exact draws for fixed clock values.
#pragma once

#include <cstdint>

namespace console {

class RandomGenerator {
 public:
  static constexpr std::uint32_t kStartState = 0x050000;  // 327680

  // Reseeds from the time of day (in seconds, hundredths included) and
  // returns a whole number from 1 to n (n at least 1).
  int draw(int n, float secondsSinceMidnight);

  std::uint32_t state() const { return state_; }

 private:
  std::uint32_t state_ = kStartState;
};

// The time of day as the generator sees it: a single-precision count of
// seconds since midnight, hundredths included.
float secondsOfDay(int hundredthsSinceMidnight);

}  // namespace console
