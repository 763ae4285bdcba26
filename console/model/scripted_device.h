// The scripted device: a device with no terminal, for tests and benchmarks.
//
// Offered to: tests/ and bench/. Keys come from a script; every mirror is
// counted and the last mirrored screen is kept. A timed wait (a pause) runs
// out at once, moving the fake clock on by its length, unless the next script
// entry is a key marked as typed during that wait. A wait without limit takes
// the next key; when the script is used up the device throws InputClosed, so
// a game run by a test ends where its script ends.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "console/model/clock.h"
#include "console/model/device.h"

namespace console {

class ScriptedDevice final : public Device {
 public:
  explicit ScriptedDevice(FakeClock* clock = nullptr) : clock_(clock) {}

  // Queues keys: each character of `keys` is one ordinary key.
  ScriptedDevice& type(std::string_view keys);
  // Queues one key text (an extended key, or any single key).
  ScriptedDevice& press(KeyText key);
  // Queues a key that arrives during the next timed wait, ending it early.
  ScriptedDevice& pressDuringPause(KeyText key);

  void mirror(const Screen& screen, CursorState cursor) override;
  std::optional<KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  void bell() override { ++bells_; }
  bool interactive() const override { return interactive_; }

  void setInteractive(bool interactive) { interactive_ = interactive; }
  // Every key read ticks the fake clock on by this much (default 0).
  void setTimePerKey(std::chrono::milliseconds perKey) { perKey_ = perKey; }

  std::size_t keysLeft() const { return script_.size(); }
  int bells() const { return bells_; }
  int mirrors() const { return mirrors_; }
  const Screen& lastMirrored() const { return last_; }
  // The screen as mirrored at each wait without limit (menus, prompts, line
  // entry), in order; kept only when recording is on.
  void recordScreens(bool on) { recording_ = on; }
  const std::vector<Screen>& recordedScreens() const { return recorded_; }
  // Timed waits that ran out, with their lengths.
  const std::vector<std::chrono::milliseconds>& pauses() const { return pauses_; }

 private:
  struct Entry {
    KeyText key;
    bool duringPause = false;
  };
  FakeClock* clock_;
  std::deque<Entry> script_;
  Screen last_;
  bool interactive_ = false;
  bool recording_ = false;
  std::chrono::milliseconds perKey_{0};
  int bells_ = 0;
  int mirrors_ = 0;
  std::vector<Screen> recorded_;
  std::vector<std::chrono::milliseconds> pauses_;
};

}  // namespace console
