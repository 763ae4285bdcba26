// The terminal type: whether TERM names a terminal the game can draw on, and
// what its description says about leaving the full-screen mode.
//
// Offered to: the terminal device only. Kept apart because the terminfo
// header defines many short macros (lines, columns, ...).
#pragma once

#include <string>

namespace console {

// Empty when TERM names a usable terminal (a known type that can place the
// cursor); else a sentence saying what is wrong. Sends nothing to the terminal.
std::string terminalTypeProblem();

// Queries on the terminal description curses opened (call while it is open).
// True when the terminal has an alternate screen that hides the game's screen
// once curses ends.
bool hasAlternateScreen();
// The bytes that leave the alternate screen, show the cursor and reset
// colours, without padding: sent by a signal handler that cannot call curses.
std::string fullScreenResetBytes();

// The bytes that put the cursor at `row`, `column` (0-based), without
// padding; empty when the terminal cannot say.
std::string cursorAddressBytes(int row, int column);

// Frees the terminal description curses leaves behind after delscreen.
void freeTerminalDescription();

}  // namespace console
