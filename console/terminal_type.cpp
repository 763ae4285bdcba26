/*
 * Judges whether TERM names a terminal that can be drawn on, and reads from terminfo the few
 * strings needed around leaving the full-screen mode. terminalTypeProblem() loads an entry for its
 * own check and frees it again; the other functions read whichever entry is current, so the caller
 * must have one open.
 */
#include "console/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

namespace console {

namespace {

bool present(const char* capability) { return capability != nullptr && capability != reinterpret_cast<char*>(-1); }

// A terminfo string without its padding marks ("$<5>").
std::string withoutPadding(const char* capability) {
  std::string bytes;
  if (!present(capability)) return bytes;
  for (const char* c = capability; *c != '\0'; ++c) {
    // "ab$<5>cd" becomes "abcd"; the text after an unclosed mark is dropped.
    if (c[0] == '$' && c[1] == '<') {
      while (*c != '\0' && *c != '>') ++c;
      if (*c == '\0') break;
      continue;
    }
    bytes += *c;
  }
  return bytes;
}

}  // namespace

std::string terminalTypeProblem() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') return "TERM is not set, so the type of this terminal is unknown";
  const std::string name = type;
  int status = 0;
  // The status tells failures apart: 1 for hardcopy, -1 for no database, 0 for an unknown or too
  // generic type.
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    if (status == 1) return "the terminal type '" + name + "' (TERM) is a hardcopy terminal the game cannot draw on";
    if (status == -1) return "no terminal descriptions are installed, so the terminal type '" + name + "' (TERM) is unknown";
    return "the terminal type '" + name + "' (TERM) is unknown: no usable terminal description is installed for it";
  }
  // Asked before the entry is freed, since tigetstr reads the current one.
  const bool placesCursor = present(tigetstr("cup"));
  del_curterm(cur_term);
  if (!placesCursor) return "the terminal type '" + name + "' (TERM) cannot place the cursor, so the game cannot draw on it";
  return {};
}

bool hasAlternateScreen() {
  const char* enter = tigetstr("smcup");
  // An empty string would switch nothing, so it counts as having no alternate screen.
  return present(enter) && *enter != '\0';
}

std::string fullScreenResetBytes() {
  // A capability the terminal lacks adds no bytes, so the result may be empty.
  return withoutPadding(tigetstr("sgr0")) + withoutPadding(tigetstr("op")) + withoutPadding(tigetstr("cnorm")) +
         withoutPadding(tigetstr("rmcup"));
}

std::string cursorAddressBytes(int row, int column) {
  const char* address = tigetstr("cup");
  if (!present(address)) return {};
  return withoutPadding(tiparm(address, row, column));
}

void freeTerminalDescription() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

}  // namespace console
