/*
 * Runs a program on a pseudo-terminal and plays its output into an emulated screen. The
 * constructor forks the child, send() writes keys to the master side, and readUntil(), readFor()
 * and waitForExit() all read through readSome(), which fills an Output and updates screen_. That
 * screen carries over from one call to the next. closed_ stops further reading, while exited_
 * records that the child was reaped, so that neither waitForExit() nor the destructor waits for it
 * again.
 */
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace bench {

namespace {

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
[[noreturn]] void fail(const std::string& what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

PtySession::PtySession(const std::vector<std::string>& command, const std::filesystem::path& folder) {
  std::vector<char*> arguments;
  for (const std::string& argument : command) arguments.push_back(const_cast<char*>(argument.c_str()));
  arguments.push_back(nullptr);
  // A plain environment: the terminal type, a UTF-8 locale, and nothing of
  // the benchmark's own but the options of a sanitizer build.
  std::vector<std::string> environment{"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin",
                                       "HOME=" + folder.string()};
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* value = std::getenv(name)) environment.push_back(std::string(name) + "=" + value);
  }
  std::vector<char*> environ_;
  // Pointers are taken only once environment is complete, since a later push_back could move the
  // strings.
  for (std::string& entry : environment) environ_.push_back(entry.data());
  environ_.push_back(nullptr);

  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  started_ = Clock::now();
  pid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) fail("forkpty");
  // The child leaves through _exit, so it runs none of the benchmark's exit handlers and flushes
  // none of its copied buffers. A failed start shows up as status 126 (folder) or 127 (program) in
  // waitForExit().
  if (pid_ == 0) {
    if (::chdir(folder.c_str()) != 0) _exit(126);
    ::execve(arguments[0], arguments.data(), environ_.data());
    _exit(127);
  }
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
}

PtySession::~PtySession() {
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGTERM);
    // 100 tries 10 ms apart give the program about a second to end on SIGTERM before SIGKILL.
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
        exited_ = true;
        break;
      }
      ::usleep(10'000);
    }
    if (!exited_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status_, 0);
    }
  }
  if (master_ >= 0) ::close(master_);
}

Clock::time_point PtySession::send(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t written = ::write(master_, keys.data(), keys.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      fail("cannot type into the terminal");
    }
    // A write may take only part of the keys; the loop goes on with the rest.
    keys.remove_prefix(static_cast<std::size_t>(written));
  }
  return Clock::now();
}

bool PtySession::readSome(std::chrono::milliseconds wait, Output& output) {
  if (closed_) return false;
  pollfd ready{master_, POLLIN, 0};
  const int got = ::poll(&ready, 1, static_cast<int>(wait.count()));
  if (got < 0) {
    if (errno == EINTR) return false;
    fail("poll");
  }
  if (got == 0) return false;
  char buffer[65536];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  // Taken before the bytes reach the emulator, so lastByte does not include the emulator's own
  // work.
  const Clock::time_point now = Clock::now();
  if (n <= 0) {
    if (n < 0 && errno == EINTR) return false;
    // EIO: every copy of the terminal's other side is closed.
    closed_ = true;
    return false;
  }
  const std::string_view bytes(buffer, static_cast<std::size_t>(n));
  output.bytes.append(bytes);
  output.lastByte = now;
  output.kinds += screen_.feed(bytes);
  return true;
}

Output PtySession::readUntil(const std::function<bool(const emulator::Screen&)>& done, std::chrono::milliseconds quiet,
                             std::chrono::milliseconds limit) {
  Output output;
  const Clock::time_point deadline = Clock::now() + limit;
  // The screen is tested before the first read, so one that already satisfies done goes straight
  // to the quiet phase.
  while (!done(screen_)) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (closed_) throw std::runtime_error("the program ended before the expected screen; screen:\n" + screen_.text());
    if (left.count() <= 0) {
      throw std::runtime_error("the expected screen did not come; screen:\n" + screen_.text());
    }
    readSome(std::min(left, std::chrono::milliseconds(50)), output);
  }
  // Each read restarts the quiet wait, but the deadline covers both phases. With quiet at 50 ms,
  // bytes every 20 ms keep this going until the limit throws.
  while (readSome(quiet, output)) {
    if (Clock::now() > deadline) throw std::runtime_error("the program did not fall quiet");
  }
  return output;
}

Output PtySession::readUntilText(std::string_view text, std::chrono::milliseconds quiet,
                                 std::chrono::milliseconds limit) {
  return readUntil([text](const emulator::Screen& s) { return s.contains(text); }, quiet, limit);
}

Output PtySession::readFor(std::chrono::milliseconds period) {
  Output output;
  const Clock::time_point end = Clock::now() + period;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) break;
    readSome(left, output);
  }
  return output;
}

int PtySession::waitForExit(std::chrono::milliseconds limit, Output* last) {
  Output output;
  const Clock::time_point deadline = Clock::now() + limit;
  while (!exited_) {
    if (::waitpid(pid_, &status_, WNOHANG) == pid_) {
      exited_ = true;
      break;
    }
    if (Clock::now() > deadline) throw std::runtime_error("the program did not end; screen:\n" + screen_.text());
    if (closed_) {
      // The terminal closed: the program is ending.
      ::waitpid(pid_, &status_, 0);
      exited_ = true;
      break;
    }
    // Reading while waiting keeps the terminal's buffer from filling up, which would block the
    // program in a write before it could end.
    readSome(std::chrono::milliseconds(10), output);
  }
  // What it wrote just before it ended is still in the terminal.
  while (readSome(std::chrono::milliseconds(0), output)) {
  }
  if (last) *last = output;
  // For example, exit(3) gives 3, and an end by SIGTERM (15) gives 143.
  if (WIFEXITED(status_)) return WEXITSTATUS(status_);
  return 128 + WTERMSIG(status_);
}

}  // namespace bench
