// Whole-file reads and crash-safe whole-file writes in the game folder.
//
// Offered to: the save files. A write goes to a temporary file in the same
// folder, is flushed to disk, and is renamed over the old file, after which
// the folder is flushed too: a kill or a power loss at any moment leaves the
// file wholly old or wholly new.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace save {

// A failure of the file system, with a message that names it, such as
// "Cannot replace PLAYER.DAT: Is a directory", and the name of the file.
class FileSystemFailure : public std::runtime_error {
 public:
  explicit FileSystemFailure(const std::string& message, std::string file = {})
      : std::runtime_error(message), file_(std::move(file)) {}
  const std::string& file() const { return file_; }

 private:
  std::string file_;
};

// The game's files are a few hundred bytes; a file is read up to this size
// and whatever follows is left unread.
inline constexpr std::size_t kLargestFile = std::size_t{16} << 20;

struct FileContents {
  std::string bytes;
  bool cut = false;  // the file holds more than kLargestFile bytes
};

// The file's bytes, or nothing when it does not exist. Throws
// FileSystemFailure for any other failure (a folder in its place, say).
std::optional<FileContents> readWholeFile(const std::filesystem::path& path);

// Replaces the file with `bytes`, keeping its permissions (a new file gets
// those of a newly created one). Throws FileSystemFailure on failure; the old
// file is then untouched and no temporary file is left behind. Temporary
// files of this file that a killed save left behind are removed first.
//
// `beforeRename` runs when the temporary file is complete and flushed, just
// before it is renamed over the old file; tests use it to stop a save there.
//
// The folder is flushed after the rename, which makes the rename durable;
// a caller replacing several files of one folder in a row may leave that to
// the last of them (FolderFlush::Later for the others), since one flush of
// the folder makes all its renames durable.
enum class FolderFlush { Now, Later };
void replaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::function<void()>& beforeRename = {}, FolderFlush folderFlush = FolderFlush::Now);

}  // namespace save
