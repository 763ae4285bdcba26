// Work during which a stop signal ends the program at once.
//
// Offered to: code that may wait on the system outside the wait for a key
// (the save files' operations: a slow or hung disk) and that is safe to cut
// at any moment (a save commits as one unit). While a StopAtOnce lives, a
// stop signal (a hang-up, SIGTERM, SIGINT, SIGQUIT) caught by the terminal
// ends the program there and then, with the terminal restored and the status
// 128 + the signal, instead of at the next wait for a key; one that came
// before the scope began ends it as the scope begins. Without the terminal's
// signal catcher it changes nothing.
#pragma once

namespace console {

class StopAtOnce {
 public:
  StopAtOnce();
  ~StopAtOnce();
  StopAtOnce(const StopAtOnce&) = delete;
  StopAtOnce& operator=(const StopAtOnce&) = delete;
};

// For the signal catcher. Both are safe to call from a signal handler.
bool insideStopAtOnce();
// The way out that StopAtOnce takes for a stop signal that came before it
// began: `exitNow(signal)` for the pending `signal`. Set (and cleared, with
// nullptr) by the signal catcher.
using ExitNow = void (*)(int signal);
void setStopAtOnceExit(ExitNow exitNow, int (*pendingSignal)());

}  // namespace console
