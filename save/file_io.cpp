#include "save/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>

namespace save {

namespace {

[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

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
      fail("cannot write " + name);
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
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

std::optional<std::string> readWholeFile(const std::filesystem::path& path) {
  Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (file.get() < 0) {
    if (errno == ENOENT) return std::nullopt;
    fail("cannot open " + path.filename().string());
  }
  std::string bytes;
  char buffer[8192];
  while (bytes.size() < kLargestFile) {
    const ssize_t got = ::read(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      fail("cannot read " + path.filename().string());
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  if (bytes.size() > kLargestFile) bytes.resize(kLargestFile);
  return bytes;
}

void replaceFile(const std::filesystem::path& path, std::string_view bytes) {
  const std::string name = path.filename().string();
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  std::string temporary = (folder / ("." + name + ".XXXXXX")).string();
  removeLeftoverTemporaries(folder, name);

  Descriptor file(::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) fail("cannot create a file beside " + name);
  try {
    if (::fchmod(file.get(), 0644) != 0) fail("cannot set the mode of " + name);
    writeAll(file.get(), bytes, name);
    if (::fsync(file.get()) != 0) fail("cannot flush " + name);
    if (!file.close()) fail("cannot close " + name);
    if (::rename(temporary.c_str(), path.c_str()) != 0) fail("cannot replace " + name);
  } catch (...) {
    ::unlink(temporary.c_str());
    throw;
  }

  Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() >= 0) ::fsync(directory.get());
}

}  // namespace save
