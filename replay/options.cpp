/*
 * Picks the recording option out of the arguments and runs what it asks for. Replay, check and
 * watch work from the file alone, while recording puts a layer between the game and its device,
 * clock and files. The option's mode doubles as the mark that one was already found, so it must
 * come in as Play. For a recording, startRecording makes the Recorder, and playRecorded then plays
 * through it.
 */
#include "replay/options.h"

#include <iostream>
#include <system_error>
#include <utility>

#include "console/visible_text.h"
#include "game/dispatcher.h"
#include "replay/check.h"
#include "replay/recorded_inputs.h"
#include "replay/viewer.h"
#include "save/file_io.h"

namespace replay {

namespace {

struct OptionName {
  const char* name;
  RecordingOption::Mode mode;
};

constexpr OptionName kOptions[] = {
    {"--record", RecordingOption::Mode::Record},
    {"--replay", RecordingOption::Mode::Replay},
    {"--check", RecordingOption::Mode::Check},
    {"--watch", RecordingOption::Mode::Watch},
};

// True for the names the game keeps in its folder: its files, the commit
// record and the temporary files of a save. A recording never takes one.
bool gameFolderName(const std::string& name) {
  // rfind with position 0 can match only at the start, so this tests for the prefix.
  if (name == save::kCommitRecordFile || name.rfind(save::kTemporaryPrefix, 0) == 0) return true;
  for (const char* file : kGameFiles) {
    if (name == file) return true;
  }
  return false;
}

}  // namespace

bool takeRecordingOption(std::vector<std::string>& args, RecordingOption& option, std::string& error) {
  // The index moves on only past arguments that are left in place: an erase brings the next
  // argument to the same index.
  for (std::size_t i = 0; i < args.size();) {
    const OptionName* found = nullptr;
    std::string file;
    bool separate = false;
    for (const OptionName& candidate : kOptions) {
      const std::string name = candidate.name;
      if (args[i] == name) {
        found = &candidate;
        separate = true;
        // With nothing after the option, file stays empty and the check below reports it.
        if (i + 1 < args.size()) file = args[i + 1];
      } else if (args[i].rfind(name + "=", 0) == 0) {
        // The '=' is part of the match, so a longer word such as --recorder is not taken for
        // --record. For "--record=a.rec" the name has 8 characters and the file starts at 9.
        found = &candidate;
        file = args[i].substr(name.size() + 1);
      }
    }
    if (found == nullptr) {
      ++i;
      continue;
    }
    // A mode other than Play means an option was taken earlier; the same one given twice is
    // refused too.
    if (option.mode != RecordingOption::Mode::Play) {
      error = "only one of --record, --replay, --check and --watch may be given";
      return false;
    }
    if (file.empty()) {
      error = std::string(found->name) + " needs a file: " + found->name + "=FILE";
      return false;
    }
    option.mode = found->mode;
    // Named from where the program starts, whatever folder the game then
    // plays in.
    option.file = std::filesystem::absolute(file);
    // The separate form removes two arguments: from {"--check", "x", "y"} it leaves {"y"}, with i
    // still 0.
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i + (separate ? 2 : 1)));
  }
  return true;
}

int runRecordingMode(const RecordingOption& option) {
  switch (option.mode) {
    case RecordingOption::Mode::Replay: return replayInTerminal(option.file);
    case RecordingOption::Mode::Check: return checkRecordingFile(option.file, std::cout, std::cerr);
    case RecordingOption::Mode::Watch: return watchInTerminal(option.file);
    case RecordingOption::Mode::Play:
    case RecordingOption::Mode::Record: break;
  }
  // Play and Record are not run from here and end with status 2.
  return 2;
}

std::unique_ptr<Recorder> startRecording(const std::filesystem::path& file, const std::filesystem::path& folder,
                                         save::FileStore& store, std::string& error) {
  std::error_code ignored;
  const std::string fileName = file.filename().string();
  // Both folders are resolved before they are compared, so a symbolic link or ".." in the path
  // does not hide that the recording would land in the game folder.
  const bool inFolder = std::filesystem::weakly_canonical(std::filesystem::absolute(file).parent_path(), ignored) ==
                        std::filesystem::weakly_canonical(folder, ignored);
  if (inFolder && gameFolderName(fileName)) {
    error = "the recording " + console::visibleText(file.string()) + " would take the place of a game file";
    return nullptr;
  }
  int columns = 0;
  int rows = 0;
  terminalSize(columns, rows);
  try {
    return Recorder::create(file, store, columns, rows);
  } catch (const std::system_error& failure) {
    error = "cannot record into " + console::visibleText(file.string()) + ": " +
            (failure.code() == std::errc::file_exists ? std::string("the file exists already; choose another name")
                                                      : failure.code().message());
    return nullptr;
  }
}

int playRecorded(console::Device& device, console::Clock& clock, save::FileStore& store, Recorder* recorder) {
  if (recorder == nullptr) return game::playGame(device, clock, store);
  // The three wrappers share one recorder, which has to outlive this call. They refer to the real
  // device, clock and store, and the game is given the wrappers alone.
  RecordingDevice recordingDevice(device, *recorder);
  RecordingClock recordingClock(clock, *recorder);
  RecordingStore recordingStore(store, *recorder);
  return game::playGame(recordingDevice, recordingClock, recordingStore);
}

}  // namespace replay
