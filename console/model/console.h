// The console: the game's one text screen, its keyboard, pauses and random
// draws, built on a device and a clock that are handed in.
//
// Offered to: every screen of the game. This is the chief header of console/model/.
//
// Screen semantics the game relies on:
// - 25 rows x 80 columns, 1-based. Printing writes at the cursor in the current
//   colours and moves the cursor right.
// - Item fit: a text or number is printed as one item; when it does not fit on
//   the rest of the row ((column - 1) + length > 80) and the cursor is not in
//   column 1, a line end comes first.
// - Wrapping: a character that would fall beyond column 80 goes to column 1 of
//   the next row (a line end first). A row filled to column 80 leaves the
//   cursor "after" column 80 (column 81), so a line end then moves down once.
// - Line end: to column 1 of the next row; on row 24 rows 1 to 24 scroll up by
//   one (the new row is blank in the current background) and the cursor stays
//   on row 24. Row 25 never scrolls.
// - clearScreen blanks every cell in the current background and puts the
//   cursor at row 1, column 1.
// - Keys typed while the game is busy are kept in order; a key that ends a
//   pause is kept for the next pollKey.
#pragma once

#include <deque>
#include <string>
#include <string_view>

#include "console/common/error_place.h"
#include "console/model/clock.h"
#include "console/model/device.h"
#include "console/model/keys.h"
#include "console/model/random.h"
#include "console/model/screen.h"

namespace console {

// For the line-end argument of printText and printNumber.
inline constexpr bool kLineEnd = true;
inline constexpr bool kStay = false;

class Console {
 public:
  Console(Device& device, Clock& clock);

  void clearScreen();
  void setColour(int foreground);
  void setColour(int foreground, int background);
  void placeCursor(int row, int column);
  void printText(std::string_view text, bool lineEnd);
  // The type picks the precision: float 7 digits (E), double 15 digits (D).
  void printNumber(float value, bool lineEnd);
  void printNumber(double value, bool lineEnd);
  void lineEnd();

  // Returns at once: "" when no key is waiting, else the key (consumed).
  KeyText pollKey();
  // Blocks until a key comes and returns it (what a menu's poll loop does).
  KeyText nextKey();
  // Blocks until a key comes and discards it.
  void waitKey();

  // Lets the player type a line at the cursor (no prompt) and returns it by
  // the text or the number rules; refused entries print "Redo from start"
  // (after "Overflow" for a number too large) and are typed again.
  std::string enterText();
  double enterNumber();
  // What a refused entry prints before it is typed again: a line end, then
  // "Redo from start" with a line end.
  void refuseEntry();

  // Waits n x 18.2 ticks (rounded to whole ticks) or until a key comes; the
  // key is kept for the next pollKey.
  void pauseSeconds(int seconds);

  // A random whole number from 1 to n, reseeded from the time of day.
  int drawRandom(int n);

  // Prints the error lines for a failure the game does not handle and, at a
  // terminal, waits for a key. The caller then ends the program.
  void runtimeErrorStop(std::string_view message, ErrorPlace place);

  // Mirrors the model to the device now (the last screen before the end).
  void show() { mirror(false); }

  const Screen& screen() const { return screen_; }
  int cursorRow() const { return row_; }
  int cursorColumn() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  Clock& clock() { return clock_; }
  Device& device() { return device_; }

 private:
  void putCharacter(unsigned char character);
  void eraseLastCharacter();
  void mirror(bool cursorVisible);
  std::optional<KeyText> takeKey(std::optional<std::chrono::milliseconds> timeout, bool cursorVisible);
  std::string enterLine();
  Cell blank() const;

  Device& device_;
  Clock& clock_;
  Screen screen_;
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  std::deque<KeyText> typedAhead_;
  RandomGenerator random_;
};

}  // namespace console
