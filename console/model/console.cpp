/*
 * Drawing changes only the model kept here: the screen, the cursor and the current colours. The
 * device sees it when mirror runs, which happens just before a wait or poll for a key. Key reads
 * go through takeKey, except in pauseSeconds and runtimeErrorStop, which also read the device
 * directly. A key that cuts a pause short is parked in typedAhead_, and takeKey hands it out
 * before asking the device.
 */
#include "console/model/console.h"

#include <cmath>
#include <cstdio>

#include "console/common/number_format.h"

namespace console {

namespace {
// The PC's system clock ticks 1193182 / 65536 times a second.
constexpr double kTicksPerSecond = 1193182.0 / 65536.0;
}  // namespace

Console::Console(Device& device, Clock& clock) : device_(device), clock_(clock) { screen_.fill(blank()); }

Cell Console::blank() const {
  return Cell{' ', static_cast<std::uint8_t>(foreground_), static_cast<std::uint8_t>(background_)};
}

void Console::clearScreen() {
  screen_.fill(blank());
  row_ = 1;
  column_ = 1;
}

void Console::setColour(int foreground) { foreground_ = foreground & 15; }

void Console::setColour(int foreground, int background) {
  foreground_ = foreground & 15;
  background_ = background & 15;
}

// Clamping stops at column 80, so only printing can leave the cursor at column 81.
void Console::placeCursor(int row, int column) {
  row_ = row < 1 ? 1 : (row > kRows ? kRows : row);
  column_ = column < 1 ? 1 : (column > kColumns ? kColumns : column);
}

void Console::lineEnd() {
  column_ = 1;
  // A line end on row 25 also takes this branch: rows 1 to 24 scroll and the cursor moves up to
  // row 24.
  if (row_ >= kTextWindowBottom) {
    screen_.scrollUp(1, kTextWindowBottom, blank());
    row_ = kTextWindowBottom;
  } else {
    ++row_;
  }
}

void Console::putCharacter(unsigned char character) {
  // The wrap waits for the next character, so filling row 24 to its last column does not scroll by
  // itself.
  if (column_ > kColumns) lineEnd();
  Cell& cell = screen_.at(row_, column_);
  cell.character = character;
  cell.foreground = static_cast<std::uint8_t>(foreground_);
  cell.background = static_cast<std::uint8_t>(background_);
  ++column_;
}

void Console::printText(std::string_view text, bool lineEndAfter) {
  // At column 70, 11 characters just fit (69 + 11 = 80), while 12 go to the next row. An item
  // longer than a row wraps in putCharacter.
  if (column_ != 1 && static_cast<std::size_t>(column_ - 1) + text.size() > static_cast<std::size_t>(kColumns)) lineEnd();
  for (const char c : text) putCharacter(static_cast<unsigned char>(c));
  if (lineEndAfter) lineEnd();
}

void Console::printNumber(float value, bool lineEndAfter) { printText(screenNumber(value), lineEndAfter); }
void Console::printNumber(double value, bool lineEndAfter) { printText(screenNumber(value), lineEndAfter); }

void Console::mirror(bool cursorVisible) { device_.mirror(screen_, CursorState{row_, column_, cursorVisible}); }

std::optional<KeyText> Console::takeKey(std::optional<std::chrono::milliseconds> timeout, bool cursorVisible) {
  // A parked key is returned without mirroring, so drawing done since the last mirror shows at the
  // next device read.
  if (!typedAhead_.empty()) {
    KeyText key = std::move(typedAhead_.front());
    typedAhead_.pop_front();
    return key;
  }
  mirror(cursorVisible);
  return device_.readKey(timeout);
}

KeyText Console::pollKey() { return takeKey(std::chrono::milliseconds(0), false).value_or(KeyText{}); }

KeyText Console::nextKey() {
  for (;;) {
    auto key = takeKey(std::nullopt, false);
    if (key && !key->empty()) return *key;
  }
}

void Console::waitKey() { nextKey(); }

void Console::pauseSeconds(int seconds) {
  // A parked key skips the pause altogether, so typedAhead_ holds at most one key.
  if (!typedAhead_.empty()) return;
  // For 1 second, 18.2 rounds to 18 ticks, which last 989 ms.
  const double ticks = std::round(seconds * 18.2);
  const auto duration = std::chrono::milliseconds(static_cast<long>(std::lround(ticks / kTicksPerSecond * 1000.0)));
  mirror(false);
  if (auto key = device_.readKey(duration)) typedAhead_.push_back(std::move(*key));
}

int Console::drawRandom(int n) { return random_.draw(n < 1 ? 1 : n, secondsOfDay(clock_.hundredthsSinceMidnight())); }

void Console::runtimeErrorStop(std::string_view message, ErrorPlace place) {
  lineEnd();
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", place.segment & 0xFFFFU, place.offset & 0xFFFFU);
  printText(std::string(message) + " in module MAIN     at address " + address, kLineEnd);
  if (!device_.interactive()) {
    mirror(false);
    return;
  }
  lineEnd();
  printText("Hit any key to return to system", kStay);
  // Wait a moment, then drop whatever was typed before the message appeared.
  mirror(false);
  device_.readKey(std::chrono::milliseconds(500));
  // A key left here would satisfy the final takeKey at once, and the message would not wait for
  // the player.
  typedAhead_.clear();
  while (device_.readKey(std::chrono::milliseconds(0))) {
  }
  takeKey(std::nullopt, false);
  lineEnd();
  mirror(false);
}

}  // namespace console
