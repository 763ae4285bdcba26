// A program on a pseudo-terminal of 80 x 25 of its own: keys typed into it
// and the time its answer arrives, for timing many players at once without
// a terminal emulator between (the load test drives fifty at a time).
//
// Offered to: the SSH host's load test. The program is ended by its pid, if
// it still runs, when the object goes.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace e2e {

class PtyProgram {
 public:
  using Clock = std::chrono::steady_clock;

  // Runs `command` with /bin/sh -c, TERM=xterm-256color, as a session
  // leader with the terminal as its controlling terminal.
  explicit PtyProgram(const std::string& command);
  ~PtyProgram();
  PtyProgram(const PtyProgram&) = delete;
  PtyProgram& operator=(const PtyProgram&) = delete;

  bool started() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  // Types keys; when they were written.
  Clock::time_point send(std::string_view keys);
  // Reads until `text` is among the bytes arrived since the last wait
  // ended, and keeps what came after it; when the bytes holding its end
  // arrived, or nothing when `limit` passed or the terminal closed first.
  std::optional<Clock::time_point> waitFor(std::string_view text, std::chrono::milliseconds limit);

  // Waits for the program to end, reading what it writes; its exit status
  // (128 + N after signal N), -1 when it did not end within `limit`.
  int waitForExit(std::chrono::milliseconds limit);
  // The processor time the ended program and its children used.
  const rusage& usage() const { return usage_; }

 private:
  bool readSome(int waitMilliseconds);

  pid_t pid_ = -1;
  int master_ = -1;
  bool closed_ = false;
  bool exited_ = false;
  int status_ = -1;
  rusage usage_{};
  std::string pending_;
};

}  // namespace e2e
