// The terminal type: the description TERM names, whether the game can draw
// on it, and the control sequences it gives for drawing.
//
// Offered to: the terminal device only. Kept apart because the terminfo
// header defines many short macros (lines, columns, ...).
#pragma once

#include <string>

#include "console/terminal/terminal_controls.h"

namespace console {

// The description of the terminal TERM names, loaded from the terminfo
// database and freed by the destructor. Loading sends nothing to the
// terminal. One at a time.
class TerminalDescription {
 public:
  TerminalDescription();
  ~TerminalDescription();
  TerminalDescription(const TerminalDescription&) = delete;
  TerminalDescription& operator=(const TerminalDescription&) = delete;

  // Empty when TERM names a usable terminal (a known type that can place
  // the cursor); else a sentence saying what is wrong.
  const std::string& problem() const { return problem_; }

  // The colours it can set (0 when it cannot set any).
  int colours() const;
  // The bytes that reset colours and attributes and show the cursor, for the
  // shell that follows the game; also sent by a signal handler. The game
  // draws on the normal screen (no alternate screen), so that its last
  // screen stays as it was, colours and all, after the end.
  std::string restoreLook() const;
  // The sequences the frame builder draws with. All without padding marks.
  TerminalControls controls() const;

 private:
  std::string problem_;
  bool loaded_ = false;
};

}  // namespace console
