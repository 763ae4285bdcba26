#include "launch/take_over.h"

#include <poll.h>
#include <sys/syscall.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

namespace launch {

namespace {

using Clock = std::chrono::steady_clock;

// Writes all of `text`, giving up when the terminal is gone.
void writeText(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(fd, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else {
      return;
    }
  }
}

// Tries for the lock until `wait` has passed.
std::optional<save::FolderLock> lockWithin(const std::filesystem::path& folder, std::chrono::milliseconds wait) {
  const auto until = Clock::now() + wait;
  for (;;) {
    if (auto lock = save::FolderLock::acquire(folder)) return lock;
    if (Clock::now() >= until) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

// The system calls by number: Debian 12's header declares them without C
// linkage for C++.
int openPidFd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0U)); }
bool sendThrough(int pidFd, int signal) { return ::syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0U) == 0; }

// Sends `signal` to `pid` only while it still holds the folder's lock: the
// pid file descriptor is taken first, so the process checked is the one
// signalled even should its pid be reused.
bool signalHolder(const std::filesystem::path& folder, pid_t pid, int signal) {
  const int fd = openPidFd(pid);
  if (fd < 0) return false;
  bool sent = false;
  if (folderLockHolder(folder) == pid) {
    sent = sendThrough(fd, signal);
    // A game stopped (SIGSTOP) hears the hang-up only once it goes on.
    if (sent && signal != SIGKILL) sendThrough(fd, SIGCONT);
  }
  ::close(fd);
  return sent;
}

}  // namespace

pid_t folderLockHolder(const std::filesystem::path& folder) {
  struct stat about {};
  if (::stat(folder.c_str(), &about) != 0) return -1;
  // Lines such as "1: FLOCK  ADVISORY  WRITE 4242 fe:00:10971506 0 EOF";
  // a waiter's line has "->" after the number and is not a holder.
  std::ifstream locks("/proc/locks");
  std::string line;
  while (std::getline(locks, line)) {
    std::istringstream fields(line);
    std::string number, kind, advisory, mode, place;
    long pid = -1;
    if (!(fields >> number >> kind) || kind != "FLOCK") continue;
    if (!(fields >> advisory >> mode >> pid >> place) || pid <= 0) continue;
    unsigned major = 0, minor = 0;
    unsigned long long inode = 0;
    if (std::sscanf(place.c_str(), "%x:%x:%llu", &major, &minor, &inode) != 3) continue;
    if (inode == about.st_ino && major == ::major(about.st_dev) && minor == ::minor(about.st_dev)) {
      return static_cast<pid_t>(pid);
    }
  }
  return -1;
}

std::optional<save::FolderLock> takeOverFolder(const std::filesystem::path& folder, const TakeOverWaits& waits) {
  const struct {
    int signal;
    std::chrono::milliseconds wait;
  } steps[] = {{SIGHUP, waits.afterHangUp}, {SIGHUP, waits.afterSecondHangUp}, {SIGKILL, waits.afterKill}};
  for (const auto& step : steps) {
    if (auto lock = save::FolderLock::acquire(folder)) return lock;
    const pid_t holder = folderLockHolder(folder);
    if (holder > 0) signalHolder(folder, holder, step.signal);
    if (auto lock = lockWithin(folder, step.wait)) return lock;
  }
  return std::nullopt;
}

bool askToTakeOver(int in, int out, std::optional<std::chrono::milliseconds> limit) {
  writeText(out,
            "Another game of yours is running: at another terminal, or on a connection\r\n"
            "that was lost. End it (its last save is kept) and play here? (y/n) ");
  std::string answer;
  const auto until = limit ? std::optional<Clock::time_point>(Clock::now() + *limit) : std::nullopt;
  for (;;) {
    int wait = -1;
    if (until) {
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
      if (left.count() <= 0) break;
      wait = static_cast<int>(left.count());
    }
    pollfd ready{in, POLLIN, 0};
    const int polled = ::poll(&ready, 1, wait);
    if (polled < 0 && errno == EINTR) continue;
    if (polled <= 0) break;
    char bytes[64];
    const ssize_t got = ::read(in, bytes, sizeof bytes);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    answer.append(bytes, static_cast<std::size_t>(got));
    if (answer.find('\n') != std::string::npos || answer.find('\r') != std::string::npos || answer.size() > 64) {
      const std::size_t first = answer.find_first_not_of(" \t");
      return first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
    }
  }
  writeText(out, "\r\n");
  return false;
}

}  // namespace launch
