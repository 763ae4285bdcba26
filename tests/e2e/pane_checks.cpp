/*
 * Tests rows of text by their form, and grids of coloured cells against what the game should draw.
 * The colour checks reach cells through cellAt, which turns 1-based rows and columns into indexes,
 * and compare in terminal colour numbers once terminalColour, foregroundOf and backgroundOf have
 * brought both sides to one numbering. titleBarIs and menuLineIs are built from inColour and
 * onBackground, and the first mismatch comes back as a gtest failure that says where it is.
 * waitForLook repeats looksLike until it passes or time runs out.
 */
#include "pane_checks.h"

#include <algorithm>
#include <thread>

namespace e2e {

// The weather and the greeting come from the clock; the game's unit tests
// and the golden replays pin each text, so a journey checks their form.
bool isWeatherText(const std::string& row) {
  const std::string head = "It is ";
  const std::string tail = " today.";
  // The size test comes first: it leaves at least one character between head and tail, so the two
  // cannot overlap and the length passed to substr cannot wrap. "It is Hot today." has 16
  // characters, 6 of head and 7 of tail, which leaves 3 for "Hot".
  if (row.size() <= head.size() + tail.size() || row.compare(0, head.size(), head) != 0 ||
      row.compare(row.size() - tail.size(), tail.size(), tail) != 0) {
    return false;
  }
  const std::string word = row.substr(head.size(), row.size() - head.size() - tail.size());
  return word.find(' ') == std::string::npos;
}

bool isGreeting(const std::string& row) {
  const std::string tail = ". Where do you want to go?";
  // The strict comparison demands some text before the tail and keeps the subtraction from
  // wrapping on a short row.
  return row.size() > tail.size() && row.compare(row.size() - tail.size(), tail.size(), tail) == 0;
}

const std::vector<std::string> kFarewells = {
    "The black thing inside your soul rejoices...",
    "The very trees seem to moan as you leave...",
    "The very earth seems to groan at your departure...",
    "Echoing screams fill the wastelands as you close your eyes.",
};

bool oneOf(const std::vector<std::string>& texts, const std::string& text) {
  return std::find(texts.begin(), texts.end(), text) != texts.end();
}

std::string from(const std::vector<std::string>& rows, int r, int c) {
  if (r < 1 || static_cast<std::size_t>(r) > rows.size()) return "";
  const std::string& row = rows[static_cast<std::size_t>(r - 1)];
  // substr throws when it starts past the end, so a row that stops before column c gives an empty
  // string, as a row off the pane does.
  return row.size() < static_cast<std::size_t>(c - 1) ? "" : row.substr(static_cast<std::size_t>(c - 1));
}

std::vector<std::string> withMoreAt(std::vector<std::string> rows, int row) {
  // The rows are a copy, so the caller's stay as they were; a list that ends above the wanted row
  // grows with empty ones.
  if (rows.size() < static_cast<std::size_t>(row)) rows.resize(static_cast<std::size_t>(row));
  std::string& line = rows[static_cast<std::size_t>(row - 1)];
  line = placed({{1, line}, {40, "<MORE>"}});
  return rows;
}

int terminalColour(int gameColour) {
  // The index is the game's colour: bits 1 and 4 change places while 2 and 8 stay, so 1 becomes 4,
  // 9 becomes 12 and 10 stays 10.
  constexpr int kTerminal[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  return kTerminal[gameColour & 15];
}

int foregroundOf(const PaneCell& cell) {
  // Bold 3 counts as 11. A negative foreground is passed on unchanged and so equals no result of
  // terminalColour.
  return cell.bold && cell.foreground >= 0 && cell.foreground < 8 ? cell.foreground + 8 : cell.foreground;
}

int backgroundOf(const PaneCell& cell) { return cell.background < 0 ? 0 : cell.background; }

namespace {

const PaneCell& cellAt(const std::vector<PaneRow>& cells, int r, int c) {
  // at() throws for a cell outside the grid, and also for row or column 0, whose index wraps to a
  // huge value.
  return cells.at(static_cast<std::size_t>(r - 1)).at(static_cast<std::size_t>(c - 1));
}

}  // namespace

::testing::AssertionResult inColour(const std::vector<PaneRow>& cells, int r, int first, int last, int gameColour) {
  for (int c = first; c <= last; ++c) {
    const PaneCell& cell = cellAt(cells, r, c);
    // A blank shows no foreground, so its colour is not compared.
    if (cell.character != ' ' && foregroundOf(cell) != terminalColour(gameColour)) {
      return ::testing::AssertionFailure()
             << "row " << r << " column " << c << " '" << cell.character << "' has colour " << foregroundOf(cell)
             << ", not " << terminalColour(gameColour) << " (game colour " << gameColour << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult onBackground(const std::vector<PaneRow>& cells, int r, int first, int last, int gameColour) {
  for (int c = first; c <= last; ++c) {
    const PaneCell& cell = cellAt(cells, r, c);
    if (backgroundOf(cell) != terminalColour(gameColour)) {
      return ::testing::AssertionFailure()
             << "row " << r << " column " << c << " '" << cell.character << "' has background " << backgroundOf(cell)
             << ", not " << terminalColour(gameColour) << " (game colour " << gameColour << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult titleBarIs(const std::vector<PaneRow>& cells, std::string_view title, int separatorColour,
                                      int separatorLength, int row) {
  const int end = static_cast<int>(title.size());
  std::string shown;
  // The text is read before the colours, so a wrong title is reported as such and not as a colour
  // mismatch.
  for (int c = 1; c <= end; ++c) shown += cellAt(cells, row, c).character;
  if (shown != title)
    return ::testing::AssertionFailure() << "row " << row << " reads '" << shown << "', not '" << title << "'";
  if (auto band = onBackground(cells, row, 1, end, 9); !band) return band;
  if (auto text = inColour(cells, row, 1, end, 15); !text) return text;
  // Starts one column after the title: a band that runs on too far fails here.
  if (auto rest = onBackground(cells, row, end + 1, 80, 0); !rest) return rest << " (only the title takes the band)";
  if (separatorLength > 0) {
    if (auto line = inColour(cells, row + 1, 1, separatorLength, separatorColour); !line) return line;
    // Black is required across all 80 columns, beyond the separator's own length too.
    if (auto black = onBackground(cells, row + 1, 1, 80, 0); !black) return black;
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult menuLineIs(const std::vector<PaneRow>& cells, int row, int column, std::string_view shown,
                                      int keyColour) {
  // The last column is inclusive: "(F)ight" at column 10 ends at 16, with the bracket at 10, the
  // key at 11 and ")ight" from 12.
  const int last = column + static_cast<int>(shown.size()) - 1;
  std::string read;
  for (int c = column; c <= last; ++c) read += cellAt(cells, row, c).character;
  if (read != shown)
    return ::testing::AssertionFailure() << "row " << row << " reads '" << read << "', not '" << shown << "'";
  if (auto bracket = inColour(cells, row, column, column, 10); !bracket) return bracket << " (the bracket)";
  if (auto key = inColour(cells, row, column + 1, column + 1, keyColour); !key) return key << " (the key)";
  if (auto label = inColour(cells, row, column + 2, last, 10); !label) return label << " (the label)";
  return onBackground(cells, row, column, last, 0);
}

::testing::AssertionResult looksLike(const std::vector<PaneRow>& got, const std::vector<PaneRow>& want) {
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const PaneCell& a = cellAt(got, r, c);
      const PaneCell& b = cellAt(want, r, c);
      // Backgrounds must agree even under blanks, while foregrounds count only where a character
      // is drawn.
      if (a.character != b.character || backgroundOf(a) != backgroundOf(b) ||
          (a.character != ' ' && foregroundOf(a) != foregroundOf(b))) {
        return ::testing::AssertionFailure() << "row " << r << " column " << c << " shows '" << a.character << "' in "
                                             << foregroundOf(a) << " on " << backgroundOf(a) << ", not '" << b.character
                                             << "' in " << foregroundOf(b) << " on " << backgroundOf(b);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult waitForLook(const TmuxSession& session, const std::vector<PaneRow>& want) {
  const auto until = std::chrono::steady_clock::now() + kScreenWait;
  for (;;) {
    ::testing::AssertionResult same = looksLike(session.cells(), want);
    // The clock is read after the comparison, so at least one look is taken and the result
    // returned at the deadline is that of the latest one.
    if (same || std::chrono::steady_clock::now() > until) return withPane(same, session);
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
}

::testing::AssertionResult withPane(::testing::AssertionResult result, const TmuxSession& session) {
  // A success passes through untouched, without asking the session for its pane.
  if (!result) result << "\n" << session.pane();
  return result;
}

::testing::AssertionResult shows(const TmuxSession& session, std::string_view text) {
  if (session.waitFor(text)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the pane never showed '" << text << "'\n" << session.pane();
}

}  // namespace e2e
