/*
 * Turns signals into flags and a byte in a pipe, so that a poll loop can deal with them in normal
 * code. The handler sets one atomic per kind of event and wakes the pipe; take() drains the pipe
 * and then collects the flags. Handler and catcher meet in the globals below, so one catcher may
 * live at a time: its constructor resets them and keeps the earlier handlers, and release() puts
 * those back.
 */
#include "console/terminal/terminal_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <system_error>

#include "console/common/stop_at_once.h"

namespace console {

namespace {

// The order matters to gPrevious, which is indexed alongside. A signal added here without its own
// branch in onSignal counts as a stop signal.
constexpr std::array kCaughtSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGWINCH, SIGTSTP, SIGCONT};

// Shared with the handler: only lock-free atomics and data written before
// the handler can read it.
static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> gStopSignal{0};
std::atomic<int> gResized{0};
std::atomic<int> gSuspended{0};
std::atomic<int> gContinued{0};
std::atomic<int> gWakeFd{-1};
std::atomic<int> gEmergencyArmed{0};
int gTerminalFd = -1;
termios gTerminalModes{};
std::array<char, 256> gResetBytes{};
std::size_t gResetLength = 0;
std::array<struct sigaction, kCaughtSignals.size()> gPrevious{};

// Restores the terminal and ends the program, from the handler or from a
// StopAtOnce scope.
void exitAtOnce(int signal) {
  // The calls here are async-signal-safe, and _exit runs no destructors or atexit work. SIGINT (2)
  // gives exit status 130.
  tcsetattr(gTerminalFd, TCSANOW, &gTerminalModes);
  [[maybe_unused]] const auto written = write(gTerminalFd, gResetBytes.data(), gResetLength);
  _exit(128 + signal);
}

// Reports nothing until armed, because exitAtOnce would have no saved modes to restore.
int pendingStopSignal() { return gEmergencyArmed.load() != 0 ? gStopSignal.load() : 0; }

void onSignal(int signal) {
  // The write below may change errno while the interrupted code is about to read it.
  const int savedErrno = errno;
  if (signal == SIGWINCH) {
    gResized.store(1);
  } else if (signal == SIGTSTP) {
    gSuspended.store(1);
  } else if (signal == SIGCONT) {
    gContinued.store(1);
  } else {
    int none = 0;
    // Succeeds only from 0, so the first stop signal is kept: after SIGINT (2), a SIGTERM (15)
    // leaves 2 stored and, when armed, exits with 143.
    const bool first = gStopSignal.compare_exchange_strong(none, signal);
    // A second stop signal (the program did not get back to a wait), or one
    // inside work that may wait on the system and is safe to cut.
    if ((!first || insideStopAtOnce()) && gEmergencyArmed.load() != 0) exitAtOnce(signal);
  }
  const int wakeFd = gWakeFd.load();
  if (wakeFd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const auto written = write(wakeFd, &byte, 1);  // a full pipe already wakes the poll
  }
  errno = savedErrno;
}

struct sigaction handlerAction() {
  struct sigaction action {};
  action.sa_handler = onSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  // Blocks the other caught signals while the handler runs, so that it does not nest.
  for (const int signal : kCaughtSignals) sigaddset(&action.sa_mask, signal);
  return action;
}

}  // namespace

SignalCatcher::SignalCatcher() {
  int fds[2];
  // Non-blocking at both ends: the handler cannot hang on a full pipe, and take() can read until
  // nothing is left.
  if (pipe2(fds, O_NONBLOCK | O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
  readFd_ = fds[0];
  writeFd_ = fds[1];
  gStopSignal.store(0);
  gResized.store(0);
  gSuspended.store(0);
  gContinued.store(0);
  gEmergencyArmed.store(0);
  gWakeFd.store(writeFd_);

  const struct sigaction action = handlerAction();
  for (std::size_t index = 0; index < kCaughtSignals.size(); ++index) {
    sigaction(kCaughtSignals[index], &action, &gPrevious[index]);
  }
  installed_ = true;
}

void SignalCatcher::stopAsSuspended() {
  struct sigaction stops {};
  stops.sa_handler = SIG_DFL;
  sigemptyset(&stops.sa_mask);
  // With onSignal still installed, the raise would only set a flag and the program would not stop.
  sigaction(SIGTSTP, &stops, nullptr);
  raise(SIGTSTP);  // the program stops here until SIGCONT
  const struct sigaction action = handlerAction();
  sigaction(SIGTSTP, &action, nullptr);
  // The wake byte of that SIGCONT stays in the pipe, so the next take() may find no event.
  gContinued.store(0);
}

SignalCatcher::~SignalCatcher() {
  // Handlers go first, so that no signal writes to a closed descriptor.
  release();
  close(readFd_);
  close(writeFd_);
}

void SignalCatcher::release() {
  if (!installed_) return;
  for (std::size_t index = 0; index < kCaughtSignals.size(); ++index) {
    sigaction(kCaughtSignals[index], &gPrevious[index], nullptr);
  }
  gEmergencyArmed.store(0);
  setStopAtOnceExit(nullptr, nullptr);
  gWakeFd.store(-1);
  installed_ = false;
}

SignalCatcher::Events SignalCatcher::take() {
  char drained[64];
  // Drained before the flags are read: a signal landing in between leaves its byte and wakes the
  // next poll. The other way round, its byte could be lost with its flag still unread.
  while (read(readFd_, drained, sizeof drained) > 0) {
  }
  Events events;
  events.resized = gResized.exchange(0) != 0;
  events.suspended = gSuspended.exchange(0) != 0;
  events.continued = gContinued.exchange(0) != 0;
  events.stopSignal = gStopSignal.load();
  return events;
}

void SignalCatcher::armEmergencyExit(int terminalFd, const termios& modes, const std::string& resetBytes) {
  // Disarmed while the data changes, so that a signal arriving midway does not restore
  // half-written modes.
  gEmergencyArmed.store(0);
  gTerminalFd = terminalFd;
  gTerminalModes = modes;
  gResetLength = resetBytes.size() < gResetBytes.size() ? resetBytes.size() : gResetBytes.size();
  std::memcpy(gResetBytes.data(), resetBytes.data(), gResetLength);
  gEmergencyArmed.store(1);
  setStopAtOnceExit(exitAtOnce, pendingStopSignal);
}

}  // namespace console
