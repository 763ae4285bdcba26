/*
 * Turns a recording's bytes, from a file or from memory, into whole lines for a RecordingReader.
 * readMore appends what it reads to partial_, feeds each line that has its newline and keeps the
 * rest for the next call, so a file that is still growing can be read again later. readHeader
 * repeats this until the reader has the header, while writerAlive asks through the file's lock
 * whether more may come. An fd_ of -1 marks a recording in memory.
 */
#include "replay/recording_stream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace replay {

std::optional<RecordingStream> RecordingStream::open(const std::filesystem::path& file, std::string& why) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) {
    why = std::strerror(errno);
    return std::nullopt;
  }
  struct stat status {};
  // Opening a folder read-only succeeds, so it has to be told apart here; otherwise the first read
  // would fail instead.
  if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(fd);
    why = std::strerror(EISDIR);
    return std::nullopt;
  }
  return RecordingStream(fd, {});
}

RecordingStream RecordingStream::ofText(std::string text) { return RecordingStream(-1, std::move(text)); }

RecordingStream::RecordingStream(int fd, std::string text) : fd_(fd), partial_(std::move(text)) {}

// The moved-from stream is left with -1, so its destructor does not close the descriptor this one
// now owns.
RecordingStream::RecordingStream(RecordingStream&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), partial_(std::move(other.partial_)), searched_(other.searched_) {}

RecordingStream::~RecordingStream() {
  if (fd_ >= 0) ::close(fd_);
}

bool RecordingStream::readMore(RecordingReader& reader) {
  bool fed = false;
  const auto feedWholeLines = [&] {
    std::size_t start = 0;
    // Only the first search skips searched_ bytes, those an earlier call found without a newline.
    // With "abc" kept and "d\nef" appended, it starts at 3, feeds "abcd" and keeps "ef" with
    // searched_ at 2.
    for (std::size_t end; (end = partial_.find('\n', start + searched_)) != std::string::npos; start = end + 1) {
      searched_ = 0;
      reader.feedLine(std::string_view(partial_).substr(start, end - start));
      fed = true;
    }
    partial_.erase(0, start);
    searched_ = partial_.size();
    if (partial_.size() > kLongestLine) {
      throw Unreadable("line " + std::to_string(reader.lines() + 1) + " is longer than any line the game writes");
    }
  };
  if (fd_ < 0) {
    feedWholeLines();  // a recording in memory is all there at once
    return fed;
  }
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw Unreadable(std::string("it cannot be read: ") + std::strerror(errno));
    if (got == 0) break;
    partial_.append(buffer, static_cast<std::size_t>(got));
    feedWholeLines();
    // A line at a time is enough to go on with: the rest is read when the
    // player needs it, so the events waiting stay few.
    if (fed) break;
  }
  return fed;
}

void RecordingStream::readHeader(RecordingReader& reader) {
  while (!reader.headerRead()) {
    if (!readMore(reader)) {
      throw Unreadable(reader.lines() == 0 && partial_.empty() ? "the recording is empty"
                                                                : "the recording is cut short in its header");
    }
  }
}

bool RecordingStream::writerAlive() const {
  if (fd_ < 0) return false;
  // Getting the shared lock proves that nobody holds an exclusive one; it is given back at once so
  // that a game can still take its own.
  if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) {
    ::flock(fd_, LOCK_UN);
    return false;
  }
  return errno == EWOULDBLOCK;
}

std::string cutShortMessage(const std::string& shownName, int lines) {
  return "mossglen: " + shownName + ": the recording is cut short at line " + std::to_string(lines) +
         ", before the game's end (the game was killed, or the file was cut)\n";
}

}  // namespace replay
