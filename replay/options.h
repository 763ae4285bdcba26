// The recording options of the command line, and what each one runs.
//
// Offered to: main. --record=FILE records the game played in the game
// folder; --replay=FILE, --check=FILE and --watch=FILE play a recording and
// need no game folder (each also takes FILE as the next argument).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/clock.h"
#include "console/device.h"
#include "replay/recorder.h"
#include "save/file_store.h"

namespace replay {

struct RecordingOption {
  enum class Mode { Play, Record, Replay, Check, Watch };
  Mode mode = Mode::Play;
  std::filesystem::path file;
};

// Takes the recording option out of `args`, its file made absolute (from
// the current folder). False, with `error` set, when one has no file or more
// than one is given.
bool takeRecordingOption(std::vector<std::string>& args, RecordingOption& option, std::string& error);

// Replay, check or watch: the exit status.
int runRecordingMode(const RecordingOption& option);

// The recorder for --record of a game in `folder`, whose files `store`
// holds; nothing, with `error` set, when the recording cannot be made.
std::unique_ptr<Recorder> startRecording(const std::filesystem::path& file, const std::filesystem::path& folder,
                                         save::FileStore& store, std::string& error);

// The game on these inputs, recorded when `recorder` is set.
int playRecorded(console::Device& device, console::Clock& clock, save::FileStore& store, Recorder* recorder);

}  // namespace replay
