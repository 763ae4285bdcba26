// One game per folder: a lock held by the running game on a file beside the
// save files. The system releases it when the game ends, however it ends.
//
// Offered to: main, before the game opens the terminal.
#pragma once

#include <filesystem>
#include <optional>

namespace save {

inline constexpr const char* kLockFile = ".mossglen.lock";

class FolderLock {
 public:
  // Takes the lock of the folder, or nothing when another game holds it.
  // Throws std::system_error when the lock file cannot be opened.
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
