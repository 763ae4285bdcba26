#include "console/model/idle_limit.h"

#include <utility>

namespace console {

IdleLimitDevice::IdleLimitDevice(Device& device, std::chrono::milliseconds limit, Now now)
    : device_(device), limit_(limit), now_(std::move(now)), lastKey_(now_()) {}

void IdleLimitDevice::runOut() {
  ranOut_ = true;
  throw InputClosed();
}

std::optional<KeyText> IdleLimitDevice::readKey(std::optional<std::chrono::milliseconds> timeout) {
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastKey_ + limit_ - now_());
    if (left <= std::chrono::milliseconds::zero()) runOut();
    // A pause shorter than the time left runs as asked.
    const bool pause = timeout && *timeout < left;
    std::optional<KeyText> key = device_.readKey(pause ? *timeout : left);
    if (key) {
      // An empty key text is passed on as the device gave it, but only a
      // key of the player's starts the time again.
      if (!key->empty()) lastKey_ = now_();
      return key;
    }
    if (pause) return key;
    // The wait ran to the limit: the loop ends the game, or waits on when
    // the device came back early.
  }
}

}  // namespace console
