// Taking over a game folder whose game still runs: a player back from a
// dropped connection, or at another terminal, ends the old game and plays
// here at once.
//
// Offered to: main, for --take-over, when the folder lock is held. The old
// game is found as the holder of the lock (the kernel's list of locks, not
// a pid written to a file), and is ended as a hang-up ends it: SIGHUP, so it
// keeps its last save and draws nothing more. One that does not end soon
// gets a second SIGHUP and at last SIGKILL (a save cut short by it is made
// whole or undone at the next start).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>

#include "save/folder_lock.h"

namespace launch {

// The process holding the folder lock of `folder`, or -1 when none does (or
// it cannot be told).
pid_t folderLockHolder(const std::filesystem::path& folder);

// How long each step waits for the old game to let the lock go.
struct TakeOverWaits {
  std::chrono::milliseconds afterHangUp{3000};
  std::chrono::milliseconds afterSecondHangUp{3000};
  std::chrono::milliseconds afterKill{2000};
};

// Ends the game holding the lock of `folder` and takes the lock; nothing
// when the lock could not be had even so.
std::optional<save::FolderLock> takeOverFolder(const std::filesystem::path& folder, const TakeOverWaits& waits = {});

// Asks on the terminal (file descriptors `in` and `out`) whether to end the
// game running elsewhere; true on an answer starting with y or Y. No answer
// within `limit` (when set), or the end of the input, is a no.
bool askToTakeOver(int in, int out, std::optional<std::chrono::milliseconds> limit);

}  // namespace launch
