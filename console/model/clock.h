// The clock: time of day and calendar date, injected so that tests fix them.
//
// Offered to: the console (random seeding, timed pauses) and start-up (the
// date compared with TIME.DAT). The system clock is the real one; tests use a
// FakeClock that they set and that the scripted device advances when a pause
// runs out.
#pragma once

#include <chrono>
#include <string>

namespace console {

class Clock {
 public:
  virtual ~Clock() = default;
  // Hundredths of a second since local midnight, 0 to 8639999.
  virtual int hundredthsSinceMidnight() = 0;
  // Today's local date as MM-DD-YYYY.
  virtual std::string dateText() = 0;
};

class SystemClock final : public Clock {
 public:
  int hundredthsSinceMidnight() override;
  std::string dateText() override;
};

class FakeClock final : public Clock {
 public:
  explicit FakeClock(int hundredths = 0, std::string date = "03-07-2025")
      : hundredths_(hundredths), date_(std::move(date)) {}
  int hundredthsSinceMidnight() override { return hundredths_; }
  std::string dateText() override { return date_; }

  void set(int hundredths) { hundredths_ = hundredths; }
  void setDate(std::string date) { date_ = std::move(date); }
  // Moves the time of day on, wrapping at midnight (the date stays).
  void advance(std::chrono::milliseconds by) {
    hundredths_ = static_cast<int>((hundredths_ + by.count() / 10) % 8640000);
  }

 private:
  int hundredths_;
  std::string date_;
};

}  // namespace console
