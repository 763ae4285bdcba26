/*
 * Runs a shell command on a new pseudo-terminal and talks to it through the master side. Output is
 * read in one place and gathered in a buffer, which a wait for text consumes up to its match and a
 * wait for the exit throws away. Once the child has been reaped, its status is kept and its pid is
 * not used again.
 */
#include "pty_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace e2e {

PtyProgram::PtyProgram(const std::string& command) {
  int slave = -1;
  winsize size{};
  size.ws_row = 25;
  size.ws_col = 80;
  // On failure the pid stays -1, which is how the caller learns that nothing started.
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0) return;
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  std::fflush(nullptr);
  pid_ = ::fork();
  if (pid_ == 0) {
    ::setsid();
    ::ioctl(slave, TIOCSCTTY, 0);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::dup2(slave, STDERR_FILENO);
    // A slave that is itself one of the three standard descriptors must stay open.
    if (slave > STDERR_FILENO) ::close(slave);
    ::setenv("TERM", "xterm-256color", 1);
    ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(slave);
  if (pid_ < 0) {
    ::close(master_);
    // Keeps the destructor from closing the descriptor a second time.
    master_ = -1;
  }
}

PtyProgram::~PtyProgram() {
  // A reaped pid may already belong to another process, so it must not be signalled.
  if (pid_ > 0 && !exited_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
}

PtyProgram::Clock::time_point PtyProgram::send(std::string_view keys) {
  std::size_t sent = 0;
  while (sent < keys.size()) {
    const ssize_t n = ::write(master_, keys.data() + sent, keys.size() - sent);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    sent += static_cast<std::size_t>(n);
  }
  return Clock::now();
}

bool PtyProgram::readSome(int waitMilliseconds) {
  if (closed_) return false;
  pollfd p{master_, POLLIN, 0};
  const int ready = ::poll(&p, 1, waitMilliseconds);
  if (ready <= 0) return false;
  char buffer[8192];
  const ssize_t n = ::read(master_, buffer, sizeof buffer);
  if (n <= 0) {
    // The program's side is closed (EIO on Linux).
    closed_ = true;
    return false;
  }
  pending_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

std::optional<PtyProgram::Clock::time_point> PtyProgram::waitFor(std::string_view text,
                                                                 std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  for (;;) {
    if (const std::size_t at = pending_.find(text); at != std::string::npos) {
      // Drops everything through the match, so one "<MORE>" cannot satisfy two waits; later bytes
      // stay for the next.
      pending_.erase(0, at + text.size());
      return Clock::now();
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
    // Checked after the search, so text already buffered is still found when the terminal has
    // closed.
    if (left <= 0 || closed_) return std::nullopt;
    readSome(static_cast<int>(left));
  }
}

int PtyProgram::waitForExit(std::chrono::milliseconds limit) {
  const auto until = Clock::now() + limit;
  while (!exited_) {
    int status = 0;
    const pid_t ended = ::wait4(pid_, &status, WNOHANG, &usage_);
    if (ended == pid_) {
      exited_ = true;
      // A program ended by SIGKILL, signal 9, gives 137.
      status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      break;
    }
    if (Clock::now() > until) return -1;
    // Reading keeps the program from blocking on a full terminal.
    if (!readSome(10)) ::usleep(5000);
    pending_.clear();
  }
  return status_;
}

}  // namespace e2e
