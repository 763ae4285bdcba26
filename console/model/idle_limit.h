// The idle limit: a device in front of another that ends the game, as a
// hang-up does, once no key has come for a set time.
//
// Offered to: main (the --idle-limit option) and its tests. Every wait for a
// key is cut to the time left before the limit; when that time runs out
// with no key, readKey throws InputClosed, exactly what the device in front
// of a terminal that hung up throws, so the game ends with its last save and
// draws nothing more. Timed pauses that run out do not count as keys; only a
// key does. The monotonic time is handed in, so tests move it themselves.
#pragma once

#include <chrono>
#include <functional>

#include "console/model/device.h"

namespace console {

class IdleLimitDevice final : public Device {
 public:
  using TimePoint = std::chrono::steady_clock::time_point;
  using Now = std::function<TimePoint()>;

  // `limit` is at least a millisecond; the time counts from now.
  IdleLimitDevice(Device& device, std::chrono::milliseconds limit, Now now);

  void mirror(const Screen& screen, CursorState cursor) override { device_.mirror(screen, cursor); }
  std::optional<KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  void bell() override { device_.bell(); }
  bool interactive() const override { return device_.interactive(); }

  // True once the limit ended the game.
  bool ranOut() const { return ranOut_; }

 private:
  [[noreturn]] void runOut();

  Device& device_;
  std::chrono::milliseconds limit_;
  Now now_;
  TimePoint lastKey_;
  bool ranOut_ = false;
};

}  // namespace console
