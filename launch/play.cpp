#include "launch/play.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "console/common/visible_text.h"
#include "console/model/idle_limit.h"
#include "console/terminal/terminal_device.h"
#include "game/dispatcher.h"
#include "game/error_stop_note.h"
#include "launch/database_start.h"
#include "launch/take_over.h"
#include "replay/check.h"
#include "replay/recorded_game.h"
#include "replay/viewer.h"
#include "save/folder_lock.h"
#include "save/game_folder.h"

namespace launch {

namespace {

int showText(const std::string& text) {
  std::fputs(text.c_str(), stdout);
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno;
  std::fprintf(stderr, "mossglen: write error: %s\n", std::strerror(error));
  return 1;
}

// The game folder becomes the current folder before anything else, so the
// lock, the save files and their errors work there as in any folder.
bool enterFolder(const Options& options) {
  try {
    if (options.folder) save::enterGameFolder(*options.folder);
    if (options.defaultFolder)
      save::enterGameFolder(save::defaultGameFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME")));
  } catch (const save::GameFolderError& error) {
    std::fprintf(stderr, "mossglen: %s\n", error.what());
    return false;
  }
  return true;
}

// Two games in one folder would overwrite each other's character. With
// --take-over, a player whose game runs elsewhere may end it and play here.
std::optional<save::FolderLock> lockFolder(const Options& options, std::optional<std::chrono::milliseconds> idleLimit) {
  std::optional<save::FolderLock> lock;
  try {
    if (auto acquired = save::FolderLock::acquire(".")) lock.emplace(std::move(*acquired));
    if (!lock && options.takeOver && ::isatty(STDIN_FILENO) != 0 && ::isatty(STDOUT_FILENO) != 0 &&
        askToTakeOver(STDIN_FILENO, STDOUT_FILENO, idleLimit)) {
      if (auto taken = takeOverFolder(".")) lock.emplace(std::move(*taken));
    }
  } catch (const std::system_error& error) {
    std::fprintf(stderr, "mossglen: %s\n", console::visibleText(error.what()).c_str());
    return std::nullopt;
  }
  if (!lock) std::fputs("mossglen: another game is running in this folder; finish it first.\n", stderr);
  return lock;
}

// Under the lock, before anything is read: a save that a crash cut short is
// completed or undone here.
bool recover(save::FolderStore& store) {
  try {
    store.recover();
  } catch (const save::FileSystemFailure& failure) {
    std::fprintf(stderr, "mossglen: %s\n", console::visibleText(failure.what()).c_str());
    return false;
  }
  return true;
}

}  // namespace

int playRecording(const Options::Recording& recording) {
  using Mode = Options::Recording::Mode;
  switch (recording.mode) {
    case Mode::Replay: return replay::replayInTerminal(recording.file);
    case Mode::Check: return replay::checkRecordingFile(recording.file, std::cout, std::cerr);
    case Mode::Watch: return replay::watchInTerminal(recording.file);
    case Mode::Record: break;
  }
  return 2;  // --record plays a game: main sends it to playGame
}

int playGame(const Options& options) {
  // A recording is named from where the program starts.
  std::optional<std::filesystem::path> recordingFile;
  if (options.recording) recordingFile = std::filesystem::absolute(options.recording->file);
  std::optional<std::chrono::milliseconds> idleLimit;
  if (options.idleLimitSeconds > 0) idleLimit = std::chrono::seconds(options.idleLimitSeconds);
  // In the game database, the player's lock is the game's connection's, held
  // until it ends; in a folder, the folder's.
  const bool inDatabase = options.store.has_value();
  std::unique_ptr<save::FileStore> databaseStore;
  if (inDatabase) {
    std::string problem;
    databaseStore = openGameDatabase(*options.store, *options.player, problem);
    if (!databaseStore) {
      std::fprintf(stderr, "mossglen: %s\n", problem.c_str());
      return 1;
    }
  } else if (!enterFolder(options)) {
    return 1;
  }
  const std::optional<save::FolderLock> lock =
      inDatabase ? std::optional<save::FolderLock>() : lockFolder(options, idleLimit);
  if (!inDatabase && !lock) return 1;
  std::optional<save::FolderStore> folderStore;
  if (!inDatabase) {
    folderStore.emplace(".");
    if (!recover(*folderStore)) return 1;
  }
  save::FileStore& store = databaseStore ? *databaseStore : *folderStore;

  std::unique_ptr<replay::Recorder> recorder;
  if (recordingFile) {
    std::string problem;
    recorder = replay::startRecording(*recordingFile, ".", store, problem);
    if (!recorder) {
      std::fprintf(stderr, "mossglen: %s\n", problem.c_str());
      return 1;
    }
    recorder->limitSize(options.maxRecording);
  }
  std::optional<save::FileError> stoppedBy;
  bool idledOut = false;
  const int status = console::runInTerminal([&](console::Device& device) {
    console::SystemClock clock;
    // With an idle limit the game reads its keys through it.
    std::optional<console::IdleLimitDevice> idle;
    if (idleLimit) idle.emplace(device, *idleLimit, [] { return std::chrono::steady_clock::now(); });
    console::Device& keys = idle ? static_cast<console::Device&>(*idle) : device;
    try {
      game::RunEnd end = replay::playRecorded(keys, clock, store, recorder.get());
      stoppedBy = std::move(end.stoppedBy);
      return end.status;
    } catch (const console::InputClosed&) {
      idledOut = idle && idle->ranOut();
      throw;
    }
  });
  if (recorder) {
    recorder->end(status);
    if (!recorder->failure().empty()) {
      std::fprintf(stderr, "mossglen: the recording stopped early: %s\n", recorder->failure().c_str());
    }
  }
  // Said once the terminal is the shell's again, below the game's last screen.
  if (idledOut) {
    std::fprintf(stderr, "mossglen: no key came for %ld seconds; the game ended, keeping its last save.\n",
                 options.idleLimitSeconds);
  }
  if (stoppedBy && inDatabase) {
    std::fputs(databaseStopNote(*stoppedBy, *options.player).c_str(), stderr);
  } else if (stoppedBy) {
    std::error_code unknown;
    const std::filesystem::path folder = std::filesystem::current_path(unknown);
    std::fputs(game::errorStopNote(*stoppedBy, unknown ? std::filesystem::path(".") : folder).c_str(), stderr);
  }
  // In a folder, the saves reach the disk and the commit record goes. Nothing
  // is lost when that fails (the record stays for the next start), but the
  // player is told. The database's saves are committed transactions already.
  if (!folderStore) return status;
  try {
    folderStore->settle();
  } catch (const save::FileSystemFailure& failure) {
    std::fprintf(stderr, "mossglen: %s; the last save is kept in %s for the next start\n",
                 console::visibleText(failure.what()).c_str(), save::kCommitRecordFile);
    return status == 0 ? 1 : status;
  }
  return status;
}

int showHelp() {
  std::error_code unknown;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", unknown);
  return showText(helpText(newGameFolder(program)));
}

int showVersion() { return showText(versionText()); }

}  // namespace launch
