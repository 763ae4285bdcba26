// The terminal device: the real terminal, drawn with its terminfo controls.
//
// Offered to: main (and its own tests). It mirrors the console's screen model to the
// terminal (only what changed), reads keys as the console's key texts, and
// restores the terminal on every way out. Nothing else includes the curses
// or terminfo headers.
#pragma once

#include <functional>

#include "console/model/device.h"

namespace console {

// Opens the terminal, runs `play` with the terminal device, and restores the
// terminal afterwards, also when `play` throws, when the input closes, on
// SIGINT, SIGTERM, SIGHUP and SIGQUIT, and while Ctrl+Z stops the game; after
// any stop (Ctrl+Z, SIGSTOP) it sets the game's modes again and redraws. The
// last screen stays after the end as the game drew it, with the cursor below
// it. Returns the exit status of `play`; 1 with a message on standard error
// when the terminal cannot be used (unknown TERM, not a terminal).
int runInTerminal(const std::function<int(Device&)>& play);

}  // namespace console
