// A game played by a script and recorded, all in the test process: scripted
// keys, a fake clock and files in memory, the recorder writing to a file of
// a temporary folder.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "console/model/clock.h"
#include "console/model/scripted_device.h"
#include "replay/recorded_inputs.h"
#include "replay/recorder.h"
#include "save/memory_store.h"
#include "support/test_folder.h"

namespace replay::testing {

// The two files of a new game folder.
inline save::MemoryStore newGameFiles() {
  save::MemoryStore store;
  store.set("PSAV.DAT", save::FileContents{"0\r\n", false});
  store.set("TIME.DAT", save::FileContents{"\"01-01-1980\"\r\n", false});
  return store;
}

struct PlayedGame {
  std::string recording;  // the recording's text
  console::Screen last;   // the last screen the device showed
  int status = -1;
  int mirrors = 0;
};

// Plays `keys` on `store` with the clock at `clock`, recorded into a file of
// `folder`; the game ends by its own end or where the keys end.
inline PlayedGame playRecorded(std::string_view keys, save::FileStore& store, console::FakeClock& clock,
                               const support::TestFolder& folder) {
  const std::filesystem::path file = folder / ("game" + std::to_string(clock.hundredthsSinceMidnight()) + ".rec");
  std::filesystem::remove(file);
  console::ScriptedDevice device(&clock);
  device.setTimePerKey(std::chrono::milliseconds(370));
  device.setInteractive(true);  // as at a terminal
  device.type(keys);
  PlayedGame played;
  {
    auto recorder = Recorder::create(file, store, 80, 25);
    RecordingDevice recordingDevice(device, *recorder);
    RecordingClock recordingClock(clock, *recorder);
    RecordingStore recordingStore(store, *recorder);
    try {
      played.status = game::playGame(recordingDevice, recordingClock, recordingStore).status;
    } catch (const console::InputClosed&) {
      played.status = 0;
    }
    recorder->end(played.status);
  }
  played.last = device.lastMirrored();
  played.mirrors = device.mirrors();
  played.recording = folder.read(file.filename().string());
  return played;
}

// A first start through creation into the town square, then a look at the
// stats and a deposit at the bank, where the keys end.
inline constexpr std::string_view kCreationAndBank = "yBob\ryMY  v bd100\rlq";

}  // namespace replay::testing
