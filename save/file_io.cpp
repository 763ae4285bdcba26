#include "save/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace save {

namespace {

// "Cannot <action> <name>: <the system's words for errno>".
[[noreturn]] void fail(const char* action, const std::string& name) {
  const int error = errno;
  throw FileSystemFailure(std::string("Cannot ") + action + " " + name + ": " + std::generic_category().message(error),
                          name);
}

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

// The permissions of the file being replaced, or those a plain create gives.
mode_t modeFor(const std::filesystem::path& path) {
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode)) return old.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A save killed before its rename leaves its temporary file behind. Only one
// game saves in a folder at a time (the folder lock), so every temporary of
// this file's own pattern, ".NAME." and six letters or digits, is such a
// leftover and can go.
void removeLeftoverTemporaries(const std::filesystem::path& folder, const std::string& name) {
  const std::string prefix = "." + name + ".";
  const auto isLetterOrDigit = [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
  };
  std::error_code error;
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    const std::string found = entry->path().filename().string();
    if (found.size() != prefix.size() + 6 || found.compare(0, prefix.size(), prefix) != 0) continue;
    if (!std::all_of(found.begin() + static_cast<std::ptrdiff_t>(prefix.size()), found.end(), isLetterOrDigit)) continue;
    ::unlink(entry->path().c_str());
  }
}

}  // namespace

std::optional<FileContents> readWholeFile(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("open", name);
  }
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

void replaceFile(const std::filesystem::path& path, std::string_view bytes,
                 const std::function<void()>& beforeRename, FolderFlush folderFlush) {
  const std::string name = path.filename().string();
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
  const mode_t mode = modeFor(path);
  removeLeftoverTemporaries(folder, name);

  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) fail("create", name);
  try {
    if (::fchmod(file.get(), mode) != 0) fail("set the permissions of", name);
    writeAll(file.get(), bytes, name);
    if (::fsync(file.get()) != 0) fail("flush", name);
    if (!file.close()) fail("close", name);
    if (beforeRename) beforeRename();
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("replace", name);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }

  if (folderFlush == FolderFlush::Later) return;
  // The new file is in place; flushing the folder makes the rename itself
  // durable. Some file systems cannot flush a folder, and the save is already
  // complete, so a failure here is not reported.
  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace save
