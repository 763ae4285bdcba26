// Whole-file reads and the steps of crash-safe whole-file writes in the game
// folder.
//
// Offered to: the folder store, which builds its saves from these steps, and
// tools that replace a single file. A write goes to a temporary file of the
// game's own name pattern in the same folder and is renamed over the old
// file, so the old file stays whole until the rename. Opening a file never
// waits: a FIFO, a device or a socket in place of a file is a failure that
// says which it is.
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

// "Cannot <action> <name>: <the system's words for the error>".
[[noreturn]] void failWith(int error, const char* action, const std::string& name);

// Throws "Cannot <action> <name>: a FIFO (named pipe), not a regular file"
// (or the words for a device, a socket, a link, a folder) unless `mode` is
// that of a regular file: the one message for whatever stands in place of a
// file of the folder.
void requireRegularFile(unsigned mode, const char* action, const std::string& name);

// The game's files are a few hundred bytes; a file is read up to this size
// and whatever follows is left unread.
inline constexpr std::size_t kLargestFile = std::size_t{16} << 20;

struct FileContents {
  std::string bytes;
  bool cut = false;  // the file holds more than kLargestFile bytes
};

// The file's bytes, or nothing when it does not exist. Throws
// FileSystemFailure for any other failure: a folder in its place ("Cannot
// read PLAYER.DAT: Is a directory"), or something that is not a file
// ("Cannot read PLAYER.DAT: a FIFO (named pipe), not a regular file").
std::optional<FileContents> readWholeFile(const std::filesystem::path& path);

// The game's temporary files are named ".mossglen-temporary-", the name of
// the file they replace, "-" and six letters or digits: a name no one else
// gives a file, so that whatever matches is a leftover of the game's own.
inline constexpr std::string_view kTemporaryPrefix = ".mossglen-temporary-";
bool isTemporaryName(std::string_view name);

// A complete new file beside `path` holding `bytes`, under a temporary name,
// with the permissions of the file at `path` (followed if it is a link)
// masked to read and write bits, or those of a plain create; its data is
// flushed to the disk first when `flush` says so. Throws FileSystemFailure,
// leaving nothing behind, when it cannot be written or when `path` is a folder
// or something other than a regular file.
enum class Flush { No, Yes };
std::filesystem::path writeTemporary(const std::filesystem::path& path, std::string_view bytes, Flush flush);

// Renames `temporary` over `path`; throws "Cannot replace NAME: ...".
void renameOver(const std::filesystem::path& temporary, const std::filesystem::path& path);

// Whether rewriteInPlace can write the file at `path` (looked at, not
// opened): a regular file of one name, not a link, that may be written.
bool canRewriteInPlace(const std::filesystem::path& path);

// Writes `bytes` over the file at `path` where it stands, with no flush and
// no new name: open, write from the start, cut to the new length. Not crash
// safe by itself (a kill in the middle leaves it torn): for a caller that
// keeps the bytes elsewhere until they are flushed. Returns false, having
// written nothing, when the file cannot be rewritten so: there is none, it
// is a link, it has other names (hard links, which must not change with
// it), it is not a regular file or not writable. Throws FileSystemFailure
// ("Cannot replace NAME: ...") when a write fails once it has begun.
bool rewriteInPlace(const std::filesystem::path& path, std::string_view bytes);

// Waits until the data of the file at `path` is on the disk.
void flushFile(const std::filesystem::path& path);

// Waits until the entries of `folder` (its renames and new files) are on the
// disk. A folder that cannot be flushed (EINVAL, ENOTSUP: the file system
// does not offer it) is taken as flushed; any other failure is thrown, with
// `name` (the file saved) in the message.
void flushFolder(const std::filesystem::path& folder, const std::string& name);

// Replaces the one file with `bytes` and waits until the new file is on the
// disk: a kill or a power loss at any moment leaves the file wholly old or
// wholly new. Throws FileSystemFailure on failure; the old file is then
// untouched and no temporary file is left behind.
//
// `beforeRename` runs when the temporary file is complete and flushed, just
// before it is renamed over the old file; tests use it to stop a save there.
// FolderFlush::Later leaves the folder flush to the caller.
enum class FolderFlush { Now, Later };
void replaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::function<void()>& beforeRename = {}, FolderFlush folderFlush = FolderFlush::Now);

}  // namespace save
