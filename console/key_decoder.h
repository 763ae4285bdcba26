// The key decoder: turns the bytes a terminal sends into the console's key
// texts. Pure: it is fed bytes and the time they came, so escape timing is
// tested without a terminal.
//
// Offered to: the terminal device, its tests and the fuzz targets.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>

#include "console/keys.h"

namespace console {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // A lone Esc is taken as the Esc key when nothing follows within this time.
  static constexpr std::chrono::milliseconds kEscapeWait{25};

  // Feeds bytes that arrived at `now`.
  void feed(std::string_view bytes, Clock::time_point now);
  // Takes the next complete key, if any; an Esc with nothing after it becomes
  // a key once kEscapeWait has passed since it came.
  std::optional<KeyText> next(Clock::time_point now);
  // How long until a pending lone Esc becomes a key; nothing when none waits.
  std::optional<std::chrono::milliseconds> pendingDeadline(Clock::time_point now) const;

 private:
  std::string pending_;
  Clock::time_point pendingSince_{};
  std::deque<KeyText> keys_;
};

}  // namespace console
