/*
 * Refuses a recording that would land on a game file, creates the recorder, and runs the game with
 * or without one. Both ways end in the same call to game::playGame; with a recorder, the device,
 * clock and store are first wrapped so that what passes through them can be written down. A system
 * error while the recording is made comes back as a message and a null pointer, not as an
 * exception.
 */
#include "replay/recorded_game.h"

#include <system_error>
#include <utility>

#include "console/common/visible_text.h"
#include "game/dispatcher.h"
#include "replay/recorded_inputs.h"
#include "save/file_io.h"

namespace replay {

namespace {

// True for the names the game keeps in its folder: its files, the commit
// record and the temporary files of a save. A recording never takes one.
bool gameFolderName(const std::string& name) {
  if (name == save::kCommitRecordFile || name.rfind(save::kTemporaryPrefix, 0) == 0) return true;
  for (const char* file : kGameFiles) {
    if (name == file) return true;
  }
  return false;
}

}  // namespace

std::unique_ptr<Recorder> startRecording(const std::filesystem::path& file, const std::filesystem::path& folder,
                                         save::FileStore& store, std::string& error) {
  std::error_code ignored;
  const std::string fileName = file.filename().string();
  // absolute comes first because a bare name such as "game.rec" has an empty parent path.
  // weakly_canonical then resolves links and "..", so that two spellings of one folder compare
  // equal.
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

game::RunEnd playRecorded(console::Device& device, console::Clock& clock, save::FileStore& store, Recorder* recorder) {
  if (recorder == nullptr) return game::playGame(device, clock, store);
  // The wrappers hold references to the recorder and the real inputs, so these must outlive the
  // call.
  RecordingDevice recordingDevice(device, *recorder);
  RecordingClock recordingClock(clock, *recorder);
  RecordingStore recordingStore(store, *recorder);
  return game::playGame(recordingDevice, recordingClock, recordingStore);
}

}  // namespace replay
