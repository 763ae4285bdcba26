// One game per folder: a lock on the game folder itself, held by the running
// game. The system releases it when the game ends, however it ends.
//
// Offered to: main, before the game opens the terminal. The lock is taken on
// the folder, not on a file in it, so that nothing done to the files of the
// folder (a lock file removed or replaced, say) lets a second game in.
#pragma once

#include <filesystem>
#include <optional>

namespace save {

class FolderLock {
 public:
  // Takes the lock of the folder, or nothing when another game holds it.
  // Throws std::system_error when the folder cannot be opened or locked.
  static std::optional<FolderLock> acquire(const std::filesystem::path& folder);

  FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FolderLock& operator=(FolderLock&&) = delete;
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;
  ~FolderLock();

 private:
  explicit FolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace save
