// The line entry: typing a line at the cursor, then the text or number rules.
#include "console/common/entry_rules.h"
#include "console/model/console.h"

namespace console {

namespace {
constexpr std::size_t kLongestLine = 255;

// Bytes 128 to 255 are accepted too; of the control characters only tab is.
bool isTypable(unsigned char c) { return c == '\t' || (c >= 32 && c != 127); }
}  // namespace

// Steps back over one cell, undoing putCharacter: from column 81 it blanks column 80, and from
// column 1 it goes to column 80 of the row above.
void Console::eraseLastCharacter() {
  if (column_ > 1) {
    --column_;
  } else if (row_ > 1) {
    --row_;
    column_ = kColumns;
  }
  Cell& cell = screen_.at(row_, column_ > kColumns ? kColumns : column_);
  cell = blank();
}

// Each byte in `line` has exactly one cell on the screen, which lets Backspace and Esc erase by
// count, even across wrapped rows. Esc empties the line but the entry goes on.
std::string Console::enterLine() {
  std::string line;
  for (;;) {
    const auto key = takeKey(std::nullopt, true);
    if (!key || key->empty()) continue;
    if (key->size() != 1) continue;  // extended keys do nothing here
    const auto c = static_cast<unsigned char>((*key)[0]);
    if (c == kEnter) {
      lineEnd();
      return line;
    }
    if (c == kBackspace) {
      if (!line.empty()) {
        line.pop_back();
        eraseLastCharacter();
      }
    } else if (c == kEscape) {
      while (!line.empty()) {
        line.pop_back();
        eraseLastCharacter();
      }
    } else if (isTypable(c)) {
      if (line.size() >= kLongestLine) {
        device_.bell();
        continue;
      }
      line += static_cast<char>(c);
      // A tab stays a tab in the line but takes one blank cell, keeping one cell per byte.
      putCharacter(c == '\t' ? ' ' : c);
    }
  }
}

std::string Console::enterText() {
  for (;;) {
    if (auto text = parseTextEntry(enterLine())) return *text;
    refuseEntry();
  }
}

double Console::enterNumber() {
  for (;;) {
    const NumberEntry entry = parseNumberEntry(enterLine());
    if (entry.outcome == NumberEntry::Outcome::Accepted) return entry.value;
    if (entry.outcome == NumberEntry::Outcome::Overflow) {
      // enterLine has already ended the row, so this leaves an empty one. Calling refuseEntry
      // after "Overflow" would put another empty row between the two messages.
      lineEnd();
      printText("Overflow", kLineEnd);
      printText("Redo from start", kLineEnd);
    } else {
      refuseEntry();
    }
  }
}

void Console::refuseEntry() {
  lineEnd();
  printText("Redo from start", kLineEnd);
}

}  // namespace console
