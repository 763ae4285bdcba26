// The program entry: reads the command line, enters the game folder, opens
// the terminal and runs the game (recorded with --record), or plays a
// recording.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <span>
#include <system_error>
#include <utility>

#include "console/common/visible_text.h"
#include "console/terminal/terminal_device.h"
#include "game/dispatcher.h"
#include "game/error_stop_note.h"
#include "launch/command_line.h"
#include "replay/check.h"
#include "replay/recorded_game.h"
#include "replay/viewer.h"
#include "save/folder_lock.h"
#include "save/game_folder.h"

int main(int argc, char** argv) {
  const char* const* arguments = argc > 0 ? argv + 1 : argv;
  const launch::ParsedCommandLine commandLine =
      launch::parseCommandLine(std::span(arguments, argc > 0 ? static_cast<std::size_t>(argc - 1) : 0U));
  if (!commandLine.error.empty()) {
    std::fprintf(stderr, "mossglen: %s\n%s", commandLine.error.c_str(), launch::usageText().c_str());
    return 2;
  }
  const launch::Options& options = commandLine.options;
  if (options.help) {
    std::fputs(launch::helpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("mossglen %s\n", MOSSGLEN_VERSION);
    return 0;
  }
  // A recording played back needs no game folder and takes no lock.
  using RecordingMode = launch::Options::Recording::Mode;
  if (options.recording) {
    switch (options.recording->mode) {
      case RecordingMode::Replay: return replay::replayInTerminal(options.recording->file);
      case RecordingMode::Check: return replay::checkRecordingFile(options.recording->file, std::cout, std::cerr);
      case RecordingMode::Watch: return replay::watchInTerminal(options.recording->file);
      case RecordingMode::Record: break;
    }
  }
  // A recording is named from where the program starts.
  std::optional<std::filesystem::path> recordingFile;
  if (options.recording) recordingFile = std::filesystem::absolute(options.recording->file);
  // The game folder becomes the current folder before anything else, so the
  // lock, the save files and their errors work there as in any folder.
  try {
    if (options.folder) save::enterGameFolder(*options.folder);
    if (options.defaultFolder)
      save::enterGameFolder(save::defaultGameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  } catch (const save::GameFolderError& error) {
    std::fprintf(stderr, "mossglen: %s\n", error.what());
    return 1;
  }
  // Two games in one folder would overwrite each other's character.
  std::optional<save::FolderLock> lock;
  try {
    if (auto acquired = save::FolderLock::acquire(".")) lock.emplace(std::move(*acquired));
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "mossglen: %s\n", console::visibleText(error.what()).c_str());
    return 1;
  }
  if (!lock) {
    std::fputs("mossglen: another game is running in this folder; finish it first.\n", stderr);
    return 1;
  }
  // Under the lock, before anything is read: a save that a crash cut short
  // is completed or undone here.
  save::FolderStore store(".");
  try {
    store.recover();
  } catch (const save::FileSystemFailure& failure) {
    std::fprintf(stderr, "mossglen: %s\n", console::visibleText(failure.what()).c_str());
    return 1;
  }
  std::unique_ptr<replay::Recorder> recorder;
  if (recordingFile) {
    std::string problem;
    recorder = replay::startRecording(*recordingFile, store.folder(), store, problem);
    if (!recorder) {
      std::fprintf(stderr, "mossglen: %s\n", problem.c_str());
      return 1;
    }
  }
  std::optional<save::FileError> stoppedBy;
  const int status = console::runInTerminal([&store, &stoppedBy, &recorder](console::Device& device) {
    console::SystemClock clock;
    game::RunEnd end = replay::playRecorded(device, clock, store, recorder.get());
    stoppedBy = std::move(end.stoppedBy);
    return end.status;
  });
  if (recorder) {
    recorder->end(status);
    if (!recorder->failure().empty()) {
      std::fprintf(stderr, "mossglen: the recording stopped early: %s\n", recorder->failure().c_str());
    }
  }
  // Said once the terminal is the shell's again, below the game's last screen.
  if (stoppedBy) {
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::current_path(unknown);
    std::fputs(game::errorStopNote(*stoppedBy, unknown ? std::filesystem::path(".") : folder).c_str(), stderr);
  }
  // The saves reach the disk and the commit record goes. Nothing is lost when
  // that fails (the record stays for the next start), but the player is told.
  try {
    store.settle();
  } catch (const save::FileSystemFailure& failure) {
    std::fprintf(stderr, "mossglen: %s; the last save is kept in %s for the next start\n",
                 console::visibleText(failure.what()).c_str(), save::kCommitRecordFile);
    return status == 0 ? 1 : status;
  }
  return status;
}
