#include "save/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace save {

namespace {

[[noreturn]] void fail(const char* action, const std::string& name) { failWith(errno, action, name); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  // Closes now, reporting a failure (a write the system could not finish).
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

void writeAll(int fd, std::string_view bytes, const std::string& name) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("write", name);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// What stands in place of a file when it is not one, in the words of the
// failure message; nothing for a regular file and a folder.
const char* kindOfNonFile(mode_t mode) {
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode) || S_ISDIR(mode)) return nullptr;
  return "not a file";
}

// Throws unless `mode` is that of a regular file.
void requireRegular(mode_t mode, const char* action, const std::string& name) {
  if (S_ISDIR(mode)) failWith(EISDIR, action, name);
  if (const char* kind = kindOfNonFile(mode)) {
    throw FileSystemFailure(std::string("Cannot ") + action + " " + name + ": " + kind + ", not a regular file", name);
  }
}

// The permissions of the file being replaced, masked to read and write bits
// (a link to a set-user-ID program gives no set-user-ID save file), or those
// a plain create gives.
mode_t modeFor(const std::filesystem::path& path, const std::string& name) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0) {
    requireRegular(old.st_mode, "replace", name);
    return old.st_mode & 0666;
  }
  if (errno != ENOENT) fail("replace", name);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

std::filesystem::path folderOf(const std::filesystem::path& path) {
  return path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
}

bool isLetterOrDigit(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

}  // namespace

void requireRegularFile(unsigned mode, const char* action, const std::string& name) {
  requireRegular(static_cast<mode_t>(mode), action, name);
}

void failWith(int error, const char* action, const std::string& name) {
  throw FileSystemFailure(std::string("Cannot ") + action + " " + name + ": " + std::generic_category().message(error),
                          name);
}

std::optional<FileContents> readWholeFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // Looked at before it is opened, so that a device is never opened at all;
  // the open itself does not wait (a FIFO would wait for a writer) and what
  // it opened is looked at again, in case the file was swapped in between.
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("open", name);
  }
  requireRegular(status.st_mode, "read", name);
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("open", name);
  }
  if (::fstat(file.get(), &status) != 0) fail("read", name);
  requireRegular(status.st_mode, "read", name);
  // One byte beyond the limit tells whether the file goes on.
  FileContents contents;
  char buffer[8192];
  while (contents.bytes.size() <= kLargestFile) {
    const std::size_t wanted = std::min(sizeof buffer, kLargestFile + 1 - contents.bytes.size());
    const ssize_t got = ::read(file.get(), buffer, wanted);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("read", name);
    }
    if (got == 0) break;
    contents.bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (contents.bytes.size() > kLargestFile) {
    contents.bytes.resize(kLargestFile);
    contents.cut = true;
  }
  return contents;
}

bool isTemporaryName(std::string_view name) {
  constexpr std::size_t kRandomPart = 6;
  if (name.size() < kTemporaryPrefix.size() + 1 + 1 + kRandomPart) return false;
  if (name.substr(0, kTemporaryPrefix.size()) != kTemporaryPrefix) return false;
  if (name[name.size() - kRandomPart - 1] != '-') return false;
  return std::all_of(name.end() - kRandomPart, name.end(), isLetterOrDigit);
}

std::filesystem::path writeTemporary(const std::filesystem::path& path, std::string_view bytes, Flush flush) {
  const std::string name = path.filename().string();
  const mode_t mode = modeFor(path, name);
  std::string temporary = (folderOf(path) / (std::string(kTemporaryPrefix) + name + "-XXXXXX")).string();
  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) fail("create", name);
  try {
    if (::fchmod(file.get(), mode) != 0) fail("set the permissions of", name);
    writeAll(file.get(), bytes, name);
    if (flush == Flush::Yes && ::fdatasync(file.get()) != 0) fail("flush", name);
    if (!file.close()) fail("close", name);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  return temporary;
}

void renameOver(const std::filesystem::path& temporary, const std::filesystem::path& path) {
  if (::rename(temporary.c_str(), path.c_str()) != 0) fail("replace", path.filename().string());
}

bool canRewriteInPlace(const std::filesystem::path& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
         ::access(path.c_str(), W_OK) == 0;
}

bool rewriteInPlace(const std::filesystem::path& path, std::string_view bytes) {
  const std::string name = path.filename().string();
  Descriptor file(::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW));
  if (file.get() < 0) return false;
  struct stat status {};
  if (::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode) || status.st_nlink != 1) return false;
  // Written from the start and then cut, never emptied first: a file cut
  // to nothing is one ext4 flushes at its close.
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(file.get(), bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0) {
      if (errno == EINTR) continue;
      fail("replace", name);
    }
    done += static_cast<std::size_t>(n);
  }
  if (::ftruncate(file.get(), static_cast<off_t>(bytes.size())) != 0) fail("replace", name);
  if (!file.close()) fail("replace", name);
  return true;
}

void flushFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  constexpr int kFlags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | O_NOFOLLOW;
  int fd = ::open(path.c_str(), O_RDONLY | kFlags);
  // A file of write permission only is flushed through a write descriptor.
  if (fd < 0 && errno == EACCES) fd = ::open(path.c_str(), O_WRONLY | kFlags);
  Descriptor file(fd);
  if (file.get() < 0) fail("flush", name);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) fail("flush", name);
  requireRegular(status.st_mode, "flush", name);
  if (::fdatasync(file.get()) != 0) fail("flush", name);
}

void flushFolder(const std::filesystem::path& folder, const std::string& name) {
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) fail("flush the folder of", name);
  if (::fsync(directory.get()) != 0 && errno != EINVAL && errno != ENOTSUP) fail("flush the folder of", name);
}

void replaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::function<void()>& beforeRename, FolderFlush folderFlush) {
  // The new data reaches the disk before the rename can, or a power loss
  // could leave the new name over an empty file.
  const std::filesystem::path temporary = writeTemporary(path, bytes, Flush::Yes);
  try {
    if (beforeRename) beforeRename();
    renameOver(temporary, path);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }
  // Makes the rename itself durable.
  if (folderFlush == FolderFlush::Now) flushFolder(folderOf(path), path.filename().string());
}

}  // namespace save
