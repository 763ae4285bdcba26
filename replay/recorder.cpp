/*
 * Creates the recording, writes its header and then appends events as they come. All text passes
 * through writeText, and the first failure there is kept in failure_, after which further calls
 * write nothing and raise nothing. Only create turns a failure into an exception, while the game
 * has not yet started on the recording.
 */
#include "replay/recorder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace replay {

FileState readState(save::FileStore& store, const std::string& name) {
  FileState state;
  try {
    if (auto contents = store.read(name)) {
      state.kind = FileState::Kind::Present;
      state.contents = std::move(*contents);
    }
  } catch (const save::FileSystemFailure& failure) {
    state.kind = FileState::Kind::Unreadable;
    state.failure = failure.what();
  }
  return state;
}

void terminalSize(int& columns, int& rows) {
  winsize size{};
  columns = console::kColumns;
  rows = console::kRows;
  // A terminal that reports 0 columns or rows counts as saying nothing, so the defaults set above
  // stay.
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
    columns = size.ws_col;
    rows = size.ws_row;
  }
}

std::unique_ptr<Recorder> Recorder::create(const std::filesystem::path& file, save::FileStore& store,
                                           int terminalColumns, int terminalRows) {
  // O_EXCL makes open fail on a name that exists, even a dangling link; startRecording turns that
  // error into its own message. Mode 0600 leaves the file to its owner alone.
  const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "cannot create the recording");
  ::flock(fd, LOCK_EX | LOCK_NB);  // a new file: nobody else holds it
  Header header;
  header.gameVersion = gameVersion();
  header.terminalColumns = terminalColumns;
  header.terminalRows = terminalRows;
  for (const char* name : kGameFiles) header.files[name] = readState(store, name);
  std::unique_ptr<Recorder> recorder(new Recorder(fd, header.files));
  recorder->writeText(headerLines(header));
  if (!recorder->failure_.empty()) {
    // The file just made holds no whole header: it goes, so that the same
    // name can be given again once the reason (a full disk, say) is gone.
    const int error = recorder->error_;
    // Closes the descriptor, and the lock goes with it. The error number is copied out before,
    // since it dies with the recorder.
    recorder.reset();
    ::unlink(file.c_str());
    throw std::system_error(error, std::generic_category(), "cannot write the recording");
  }
  return recorder;
}

Recorder::Recorder(int fd, std::map<std::string, FileState> files)
    : fd_(fd), startFiles_(std::move(files)), start_(std::chrono::steady_clock::now()) {}

Recorder::~Recorder() { ::close(fd_); }

void Recorder::write(Event event) {
  // The steady clock does not go back when the system time is set; the reader refuses a line whose
  // time is earlier than the one before.
  event.milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  writeText(eventLines(event));
}

void Recorder::writeText(const std::string& text) {
  // Checked for the whole text before its first byte: with a limit of 100 and 90 bytes written, a
  // text of 20 is left out entirely.
  if (failure_.empty() && sizeLimit_ > 0 && written_ + text.size() > sizeLimit_) {
    error_ = EFBIG;
    failure_ = "it reached its size limit of " + std::to_string(sizeLimit_) + " bytes";
  }
  std::string_view rest = text;
  while (failure_.empty() && !rest.empty()) {
    // write may take only part of the text; the loop goes on with the rest, and tries again when a
    // signal interrupts it.
    const ssize_t written = ::write(fd_, rest.data(), rest.size());
    if (written > 0) {
      rest.remove_prefix(static_cast<std::size_t>(written));
      written_ += static_cast<std::uintmax_t>(written);
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      error_ = written < 0 ? errno : EIO;
      failure_ = written < 0 ? std::strerror(errno) : "nothing was written";
    }
  }
}

void Recorder::flush() {
  // EINVAL means that this kind of file cannot be synchronized, which does not count as a failure.
  if (failure_.empty() && ::fdatasync(fd_) != 0 && errno != EINVAL) failure_ = std::strerror(errno);
}

void Recorder::end(int status) {
  Event event;
  event.kind = Event::Kind::End;
  event.status = status;
  write(event);
  flush();
}

}  // namespace replay
