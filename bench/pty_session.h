// A program run on a new pseudo-terminal of 25 x 80 with TERM=xterm-256color,
// as a player's terminal would run it: the benchmark types keys into it and
// reads everything it writes, timing each byte and keeping the screen a
// terminal would show.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "support/terminal_emulator.h"

namespace bench {

using Clock = std::chrono::steady_clock;

// What a program wrote while the benchmark waited.
struct Output {
  std::string bytes;
  Clock::time_point lastByte{};  // when the last of them arrived
  emulator::OutputKinds kinds;
};

class PtySession {
 public:
  // Starts `command` (a program path and its arguments) in `folder`.
  PtySession(const std::vector<std::string>& command, const std::filesystem::path& folder);
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  // Ends the program if it still runs.
  ~PtySession();

  pid_t pid() const { return pid_; }
  // Just before the program was started.
  Clock::time_point started() const { return started_; }

  // Types keys into the terminal; returns when they were written.
  Clock::time_point send(std::string_view keys);

  // Reads until `done` holds for the screen, then until `quiet` passes with
  // no byte. Throws with the screen shown when `limit` passes first or the
  // program ends first.
  Output readUntil(const std::function<bool(const emulator::Screen&)>& done, std::chrono::milliseconds quiet,
                   std::chrono::milliseconds limit);
  // Reads until the text shows on the screen, then `quiet` with no byte.
  Output readUntilText(std::string_view text, std::chrono::milliseconds quiet, std::chrono::milliseconds limit);
  // Reads whatever comes during `period`.
  Output readFor(std::chrono::milliseconds period);

  // Waits for the program to end, reading its last output; returns its exit
  // status (128 + the signal when a signal ended it). Throws after `limit`.
  int waitForExit(std::chrono::milliseconds limit, Output* last = nullptr);

  const emulator::Screen& screen() const { return screen_; }

  // The benchmark's side of the terminal, to wait on many sessions at once
  // (poll); readNow() then reads what is there.
  int terminal() const { return master_; }
  // Reads what is there now, without waiting; false when nothing was.
  bool readNow(Output& output) { return readSome(std::chrono::milliseconds(0), output); }

 private:
  // Reads what is there within `wait`; false when nothing came or the
  // program's side is closed.
  bool readSome(std::chrono::milliseconds wait, Output& output);

  pid_t pid_ = -1;
  int master_ = -1;
  bool exited_ = false;
  bool closed_ = false;  // the program's side of the terminal is closed
  int status_ = 0;
  Clock::time_point started_;
  emulator::Screen screen_;
};

}  // namespace bench
