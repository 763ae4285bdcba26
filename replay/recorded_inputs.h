// The game's inputs with a recorder listening: a device, a clock and a file
// store that pass every call on unchanged and hand the recorder what the
// game read, asked for, showed and saved.
//
// Offered to: main, for --record. Each wraps the real one; the game cannot
// tell them apart from it.
#pragma once

#include <map>
#include <set>
#include <string>

#include "console/model/clock.h"
#include "console/model/device.h"
#include "replay/recorder.h"
#include "save/file_store.h"

namespace replay {

class RecordingDevice final : public console::Device {
 public:
  RecordingDevice(console::Device& device, Recorder& recorder) : device_(device), recorder_(recorder) {}

  // Shows the screen, then records the rows that differ from the last
  // screen shown.
  void mirror(const console::Screen& screen, console::CursorState cursor) override;
  // Reads the key and records it, the end of a timed wait, or the end of
  // the keys (then throws on as the device did).
  std::optional<console::KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  void bell() override { device_.bell(); }
  bool interactive() const override { return device_.interactive(); }

 private:
  console::Device& device_;
  Recorder& recorder_;
  console::Screen shown_;  // the screen as the recording last has it
};

class RecordingClock final : public console::Clock {
 public:
  RecordingClock(console::Clock& clock, Recorder& recorder) : clock_(clock), recorder_(recorder) {}
  int hundredthsSinceMidnight() override;
  std::string dateText() override;

 private:
  console::Clock& clock_;
  Recorder& recorder_;
};

// Saves are recorded and then done, the recording flushed after each. A
// read that finds a file otherwise than the game last left it (changed from
// outside, or by a save that failed) is recorded too, so that a replay reads
// the same.
class RecordingStore final : public save::FileStore {
 public:
  RecordingStore(save::FileStore& store, Recorder& recorder)
      : store_(store), recorder_(recorder), known_(recorder.startFiles()) {}

  std::optional<save::FileContents> read(const std::string& name) override;
  void replace(const std::vector<save::FileWrite>& files) override;

 private:
  save::FileStore& store_;
  Recorder& recorder_;
  std::map<std::string, FileState> known_;
  std::set<std::string> unknown_;  // files of a failed save: read as found
};

// Rows of `now` that differ from `before`, as a screen event's rows.
std::vector<ScreenRow> changedRows(const console::Screen& before, const console::Screen& now);

}  // namespace replay
