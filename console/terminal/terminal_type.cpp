/*
 * Loads the terminfo entry that TERM names and turns its capabilities into ready control
 * sequences. The constructor either loads a usable entry or leaves a sentence in problem_, which
 * must be checked before anything else is asked. The queries read terminfo's current entry, a
 * global, so they need that load to have succeeded. Strings pass through withoutPadding on their
 * way out, both as stored and after tiparm has filled in parameters.
 */
#include "console/terminal/terminal_type.h"

#include <curses.h>
#include <term.h>
#include <unistd.h>

#include <cstdlib>

#include "console/common/visible_text.h"

#undef bell  // a terminfo name, and a field of TerminalControls

namespace console {

namespace {

// tigetstr returns null for a capability the terminal lacks and -1 for a name that is no string
// capability; neither may be read as text.
bool present(const char* capability) { return capability != nullptr && capability != reinterpret_cast<char*>(-1); }

// A terminfo string without its padding marks ("$<5>"): delays mean nothing
// to the terminals of today, and the whole frame goes out in one write.
std::string withoutPadding(const char* capability) {
  std::string bytes;
  if (!present(capability)) return bytes;
  for (const char* c = capability; *c != '\0'; ++c) {
    // For "ab$<5>cd" the scan stops on '>', the loop steps past it, and "abcd" results. An
    // unclosed mark drops the rest; the break keeps the loop from stepping beyond the terminator.
    if (c[0] == '$' && c[1] == '<') {
      while (*c != '\0' && *c != '>') ++c;
      if (*c == '\0') break;
      continue;
    }
    bytes += *c;
  }
  return bytes;
}

std::string plain(const char* name) { return withoutPadding(tigetstr(name)); }

bool has(const char* name) { return present(tigetstr(name)); }

// The older colour controls number blue and red, cyan and yellow the other
// way round.
int oldColourNumber(int colour) {
  // Swaps bits 0 and 2 and keeps the others: 1 becomes 4, 3 becomes 6, 2 stays 2, and 9 becomes 12
  // because the bit for 8 is carried over.
  const int dark = colour & 7;
  const int swapped = ((dark & 1) << 2) | (dark & 2) | ((dark & 4) >> 2);
  return (colour & ~7) | swapped;
}

}  // namespace

TerminalDescription::TerminalDescription() {
  const char* type = std::getenv("TERM");
  if (type == nullptr || *type == '\0') {
    problem_ = "TERM is not set, so the type of this terminal is unknown";
    return;
  }
  // TERM is outside text: shown with its control bytes made visible.
  const std::string name = visibleText(type);
  int status = 0;
  // Passing a status pointer makes setupterm return its failure; with a null one it would print a
  // message and end the program.
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    if (status == 1) {
      problem_ = "the terminal type '" + name + "' (TERM) is a hardcopy terminal the game cannot draw on";
    } else if (status == -1) {
      problem_ = "no terminal descriptions are installed, so the terminal type '" + name + "' (TERM) is unknown";
    } else {
      problem_ = "the terminal type '" + name + "' (TERM) is unknown: no usable terminal description is installed for it";
    }
    return;
  }
  // Set before the check for cup, so that the destructor also frees an entry that loaded but
  // cannot place the cursor.
  loaded_ = true;
  if (!has("cup")) problem_ = "the terminal type '" + name + "' (TERM) cannot place the cursor, so the game cannot draw on it";
}

TerminalDescription::~TerminalDescription() {
  if (loaded_ && cur_term != nullptr) del_curterm(cur_term);
}

int TerminalDescription::colours() const {
  // Foreground and background must come from the same pair, as in controls(). A missing count is
  // negative and ends as 0 colours.
  const bool sets = (has("setaf") && has("setab")) || (has("setf") && has("setb"));
  const int count = tigetnum("colors");
  return sets && count > 0 ? count : 0;
}

std::string TerminalDescription::restoreLook() const { return plain("sgr0") + plain("op") + plain("cnorm"); }

TerminalControls TerminalDescription::controls() const {
  TerminalControls c;
  // tiparm fills a buffer of its own: each result is copied at once.
  c.cursorAddress = [address = plain("cup")](int row, int column) {
    return withoutPadding(tiparm(address.c_str(), row, column));
  };
  // Optional controls are assigned only when the terminal has them; otherwise the member keeps its
  // default. The lambda owns a copy of the string, so its c_str() stays valid for later calls.
  if (const std::string hpa = plain("hpa"); !hpa.empty()) {
    c.columnAddress = [hpa](int column) { return withoutPadding(tiparm(hpa.c_str(), column)); };
  }
  if (const std::string cuf = plain("cuf"); !cuf.empty()) {
    c.cursorRight = [cuf](int count) { return withoutPadding(tiparm(cuf.c_str(), count)); };
  }
  if (const std::string rep = plain("rep"); !rep.empty()) {
    c.repeat = [rep](char glyph, int count) { return withoutPadding(tiparm(rep.c_str(), glyph, count)); };
  }
  // The newer pair wins when both halves exist. The older pair takes the swapped numbers, so
  // callers use one numbering for either.
  if (const std::string setaf = plain("setaf"), setab = plain("setab"); !setaf.empty() && !setab.empty()) {
    c.foreground = [setaf](int colour) { return withoutPadding(tiparm(setaf.c_str(), colour)); };
    c.background = [setab](int colour) { return withoutPadding(tiparm(setab.c_str(), colour)); };
  } else if (const std::string setf = plain("setf"), setb = plain("setb"); !setf.empty() && !setb.empty()) {
    c.foreground = [setf](int colour) { return withoutPadding(tiparm(setf.c_str(), oldColourNumber(colour))); };
    c.background = [setb](int colour) { return withoutPadding(tiparm(setb.c_str(), oldColourNumber(colour))); };
  }
  c.home = plain("home");
  c.cursorRight1 = plain("cuf1");
  c.cursorLeft1 = plain("cub1");
  c.cursorUp1 = plain("cuu1");
  c.cursorDown1 = plain("cud1");
  c.carriageReturn = plain("cr");
  c.clearScreen = plain("clear");
  c.clearToLineEnd = plain("el");
  c.resetAttributes = plain("sgr0");
  c.bold = plain("bold");
  c.reverse = plain("rev");
  c.hideCursor = plain("civis");
  c.showCursor = plain("cnorm");
  c.autoMarginsOff = plain("rmam");
  c.autoMarginsOn = plain("smam");
  c.bell = plain("bel");
  // tigetflag gives -1 for a name that is no boolean capability, so only a positive result counts
  // as true.
  c.erasesWithBackground = tigetflag("bce") > 0;
  c.wrapsAtMargin = tigetflag("am") > 0;
  c.delaysWrap = tigetflag("xenl") > 0;
  return c;
}

}  // namespace console
