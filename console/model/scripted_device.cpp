/*
 * Feeds both kinds of wait from one queue: a timed wait takes the front entry only if it is
 * marked, a wait without limit takes it whatever its mark.
 */
#include "console/model/scripted_device.h"

namespace console {

ScriptedDevice& ScriptedDevice::type(std::string_view keys) {
  for (const char c : keys) script_.push_back({KeyText(1, c), false});
  return *this;
}

ScriptedDevice& ScriptedDevice::press(KeyText key) {
  script_.push_back({std::move(key), false});
  return *this;
}

ScriptedDevice& ScriptedDevice::pressDuringPause(KeyText key) {
  script_.push_back({std::move(key), true});
  return *this;
}

void ScriptedDevice::mirror(const Screen& screen, CursorState /*cursor*/) {
  ++mirrors_;
  last_ = screen;
}

std::optional<KeyText> ScriptedDevice::readKey(std::optional<std::chrono::milliseconds> timeout) {
  if (timeout) {
    if (!script_.empty() && script_.front().duringPause) {
      KeyText key = std::move(script_.front().key);
      script_.pop_front();
      return key;
    }
    // A zero timeout is a plain poll: no pause is recorded and the clock stays put.
    if (timeout->count() > 0) {
      pauses_.push_back(*timeout);
      if (clock_) clock_->advance(*timeout);
    }
    return std::nullopt;
  }
  // Thrown before recording, so the wait that finds the script empty adds no screen.
  if (script_.empty()) throw InputClosed();
  if (recording_) recorded_.push_back(last_);
  KeyText key = std::move(script_.front().key);
  script_.pop_front();
  if (clock_) clock_->advance(perKey_);
  return key;
}

}  // namespace console
