// At most one bell per burst of input: a paste of thousands of characters the
// line entry refuses rings once, not once per character. A burst is input
// that comes without a pause of kBurstGap; typing at a human pace rings for
// each refused key. Pure: it is told the time input came.
//
// Offered to: the terminal device and its tests.
#pragma once

#include <chrono>

namespace console {

class BellLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::chrono::milliseconds kBurstGap{100};

  // Input was read at `now`.
  void inputAt(Clock::time_point now) {
    if (!seenInput_ || now - lastInput_ >= kBurstGap) rung_ = false;
    seenInput_ = true;
    lastInput_ = now;
  }

  // True when the bell may ring (the first time in a burst); the bell then
  // counts as rung for the rest of the burst.
  bool mayRing() {
    if (rung_) return false;
    rung_ = true;
    return true;
  }

 private:
  Clock::time_point lastInput_{};
  bool seenInput_ = false;
  bool rung_ = false;
};

}  // namespace console
