// The signals the terminal device cares about, caught into a pipe so that
// the device sees them where it waits for keys (the self-pipe way).
//
// Offered to: the terminal device only. While a SignalCatcher lives, SIGINT,
// SIGTERM, SIGHUP, SIGQUIT (the stop signals), SIGWINCH (a resize), SIGTSTP
// (Ctrl+Z, a suspension) and SIGCONT (going on after any stop) only write a
// byte to a pipe; the device
// polls that pipe with standard input and then restores the terminal itself,
// in normal code. Should the program not
// come back to a wait, a second stop signal restores the terminal modes
// straight from the handler and exits at once with 128 + the signal; so does
// the first one inside a StopAtOnce scope (console/common/stop_at_once.h).
#pragma once

#include <termios.h>

#include <csignal>
#include <string>

namespace console {

class SignalCatcher {
 public:
  SignalCatcher();
  ~SignalCatcher();
  SignalCatcher(const SignalCatcher&) = delete;
  SignalCatcher& operator=(const SignalCatcher&) = delete;

  // The read end of the pipe, to poll for POLLIN.
  int fd() const { return readFd_; }

  struct Events {
    int stopSignal = 0;  // the first stop signal that came, or 0
    bool resized = false;
    bool suspended = false;  // the player asked to suspend the game
    bool continued = false;  // the game goes on after a stop (its own, or SIGSTOP from outside)
  };
  // Empties the pipe and says what came since the last call. A stop signal
  // stays reported until the catcher ends.
  Events take();

  // What the handler restores on a second stop signal: the terminal modes of
  // `terminalFd` and the bytes that leave the terminal's full-screen mode.
  // The bytes are cut to a fixed buffer's length.
  void armEmergencyExit(int terminalFd, const termios& modes, const std::string& resetBytes);

  // Stops the program as Ctrl+Z does when nothing catches it (SIGTSTP, so
  // that the shell reports a normal stop) and returns once it goes on. The
  // SIGCONT that wakes it is not reported by take().
  void stopAsSuspended();

  // Puts the handlers back as they were (done by the destructor too).
  void release();

 private:
  int readFd_ = -1;
  int writeFd_ = -1;
  bool installed_ = false;
};

}  // namespace console
