// The terminal device: curses draws, standard input is read directly.
//
// Curses is used for output only (it knows how to move the cursor and set
// colours on each terminal type). Keys are read from file descriptor 0 with
// poll(), together with the pipe the signal handlers write to, and decoded by
// the KeyDecoder, so that waiting blocks in the kernel and a lone Esc, a
// resize and a stop signal are all seen at the same place.
#define NCURSES_WIDECHAR 1
#define NCURSES_NOMACROS 1
#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "console/key_decoder.h"
#include "console/terminal_cell.h"
#include "console/terminal_device.h"
#include "console/terminal_signals.h"
#include "console/terminal_type.h"

namespace console {

namespace {

static_assert(COLOR_BLACK == terminal_colour::kBlack && COLOR_RED == terminal_colour::kRed &&
              COLOR_GREEN == terminal_colour::kGreen && COLOR_YELLOW == terminal_colour::kYellow &&
              COLOR_BLUE == terminal_colour::kBlue && COLOR_MAGENTA == terminal_colour::kMagenta &&
              COLOR_CYAN == terminal_colour::kCyan && COLOR_WHITE == terminal_colour::kWhite);

using SteadyClock = std::chrono::steady_clock;

// Thrown from a wait when a stop signal came; unwinds the game like the end
// of input does. Not a std::exception, so no handler of the game takes it.
struct SignalStop {
  int signal;
};

constexpr std::size_t kReadSize = 256;

std::vector<std::string> wrapWords(const std::string& text, int width) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  const auto limit = static_cast<std::size_t>(width < 1 ? 1 : width);
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    while (word.size() > limit) {  // a word longer than the window is cut
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, limit));
      word.erase(0, limit);
    }
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

bool localeIsUtf8() {
  const char* codeset = nl_langinfo(CODESET);
  return codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// Curses on the terminal, ended on every way out of the scope.
class CursesSession {
 public:
  CursesSession() : screen_(newterm(nullptr, stdout, stdin)) {}
  ~CursesSession() { close(); }
  CursesSession(const CursesSession&) = delete;
  CursesSession& operator=(const CursesSession&) = delete;

  bool isOpen() const { return screen_ != nullptr; }
  // Restores the terminal (modes, cursor, colours, the normal screen) and
  // frees everything curses holds.
  void close() {
    if (screen_ == nullptr) return;
    endwin();
    delscreen(screen_);
    screen_ = nullptr;
    freeTerminalDescription();
  }

 private:
  SCREEN* screen_;
};

class TerminalDevice final : public Device {
 public:
  TerminalDevice(SignalCatcher& signals, TerminalTraits traits) : signals_(signals), traits_(traits) {
    tooSmall_ = windowTooSmall();
  }

  void mirror(const Screen& screen, CursorState cursor) override {
    wanted_ = screen;
    wantedCursor_ = cursor;
    present();
  }

  std::optional<KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  void bell() override { beep(); }
  bool interactive() const override { return true; }

  // The screen as the game last showed it.
  const Screen& lastScreen() const { return wanted_; }
  // True while the window is too small and a message stands in for the game.
  bool showsSizeMessage() const { return tooSmall_; }

 private:
  bool windowTooSmall() const { return getmaxy(stdscr) < kRows || getmaxx(stdscr) < kColumns; }
  void present();
  void drawCell(int row, int column, const Cell& cell);
  void showSizeMessage();
  void setCursorVisible(bool visible);
  short pairFor(int foreground, int background);
  void waitForInput(int timeoutMs);
  void resize();

  SignalCatcher& signals_;
  TerminalTraits traits_;
  KeyDecoder decoder_;
  Screen wanted_;
  CursorState wantedCursor_;
  Screen shown_;
  bool redrawAll_ = true;
  bool tooSmall_ = false;
  int cursorVisible_ = -1;  // as last set with curs_set; -1 before the first
  std::array<short, 256> pairs_{};  // by foreground * 16 + background; 0 = none yet
  int nextPair_ = 1;
};

void TerminalDevice::present() {
  if (tooSmall_) {
    showSizeMessage();
    return;
  }
  if (redrawAll_) werase(stdscr);
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = wanted_.at(row, column);
      if (redrawAll_ || cell != shown_.at(row, column)) drawCell(row, column, cell);
    }
  }
  shown_ = wanted_;
  redrawAll_ = false;
  const int row = std::clamp(wantedCursor_.row, 1, kRows);
  const int column = std::clamp(wantedCursor_.column, 1, kColumns);
  wmove(stdscr, row - 1, column - 1);
  setCursorVisible(wantedCursor_.visible);
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalDevice::drawCell(int row, int column, const Cell& cell) {
  const TerminalCell look = terminalCell(cell, traits_);
  attr_t attributes = A_NORMAL;
  if (look.bold) attributes |= A_BOLD;
  if (look.reverse) attributes |= A_REVERSE;
  const short pair = traits_.depth == ColourDepth::None ? 0 : pairFor(look.foreground, look.background);
  const wchar_t text[2] = {static_cast<wchar_t>(look.glyph), L'\0'};
  cchar_t shown{};
  setcchar(&shown, text, attributes, pair, nullptr);
  // Placed without moving the cursor, so the last cell never scrolls.
  mvwadd_wchnstr(stdscr, row - 1, column - 1, &shown, 1);
}

short TerminalDevice::pairFor(int foreground, int background) {
  short& pair = pairs_[static_cast<std::size_t>(foreground * 16 + background)];
  if (pair == 0 && nextPair_ < COLOR_PAIRS && nextPair_ <= 256) {
    init_pair(static_cast<short>(nextPair_), static_cast<short>(foreground), static_cast<short>(background));
    pair = static_cast<short>(nextPair_++);
  }
  return pair;  // 0 (the terminal's own colours) once the pairs run out
}

void TerminalDevice::showSizeMessage() {
  werase(stdscr);
  const int height = getmaxy(stdscr);
  const int width = getmaxx(stdscr);
  const std::string text = "The game needs a window of at least " + std::to_string(kColumns) + " columns and " +
                           std::to_string(kRows) + " rows; this one has " + std::to_string(width) + " columns and " +
                           std::to_string(height) + " rows. Please make the window larger: the game goes on where it was as soon as it fits.";
  const std::vector<std::string> lines = wrapWords(text, width);
  for (std::size_t index = 0; index < lines.size() && index < static_cast<std::size_t>(height); ++index) {
    mvwaddnstr(stdscr, static_cast<int>(index), 0, lines[index].c_str(), width);
  }
  wmove(stdscr, 0, 0);
  setCursorVisible(false);
  wnoutrefresh(stdscr);
  doupdate();
  redrawAll_ = true;
}

void TerminalDevice::setCursorVisible(bool visible) {
  if (cursorVisible_ == static_cast<int>(visible)) return;
  curs_set(visible ? 1 : 0);
  cursorVisible_ = static_cast<int>(visible);
}

std::optional<KeyText> TerminalDevice::readKey(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<SteadyClock::duration> remaining;
  if (timeout) remaining = *timeout;
  auto last = SteadyClock::now();
  for (bool first = true;; first = false) {
    const auto now = SteadyClock::now();
    // Time spent with the window too small does not count: the game stands still.
    if (remaining && !tooSmall_) *remaining -= now - last;
    last = now;
    if (tooSmall_) {
      while (decoder_.next(now)) {
      }  // keys typed while the game cannot be seen are dropped
    } else if (auto key = decoder_.next(now)) {
      return key;
    }
    int waitMs = -1;
    if (remaining && !tooSmall_) {
      if (!first && *remaining <= SteadyClock::duration::zero()) return std::nullopt;
      const auto left = std::chrono::ceil<std::chrono::milliseconds>(std::max(*remaining, SteadyClock::duration::zero()));
      waitMs = static_cast<int>(std::min<long long>(left.count(), 1'000'000'000));
    }
    if (const auto settle = decoder_.pendingDeadline(now)) {
      const int settleMs = static_cast<int>(settle->count());
      waitMs = waitMs < 0 ? settleMs : std::min(waitMs, settleMs);
    }
    waitForInput(waitMs);
  }
}

void TerminalDevice::waitForInput(int timeoutMs) {
  std::array<pollfd, 2> fds{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{signals_.fd(), POLLIN, 0}};
  if (poll(fds.data(), fds.size(), timeoutMs) < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    throw InputClosed();
  }
  if ((fds[1].revents & POLLIN) != 0) {
    const SignalCatcher::Events events = signals_.take();
    if (events.stopSignal != 0) throw SignalStop{events.stopSignal};
    if (events.resized) resize();
  }
  if ((fds[0].revents & POLLIN) != 0) {
    std::array<char, kReadSize> bytes;
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got > 0) {
      decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(got)), SteadyClock::now());
    } else if (got == 0 || (errno != EINTR && errno != EAGAIN)) {
      throw InputClosed();  // end of file, or the terminal hung up (EIO)
    }
  } else if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    throw InputClosed();
  }
}

void TerminalDevice::resize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    resize_term(size.ws_row, size.ws_col);
  }
  clearok(curscr, TRUE);
  tooSmall_ = windowTooSmall();
  redrawAll_ = true;
  present();
}

}  // namespace

int runInTerminal(const std::function<int(Device&)>& play) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("mossglen: standard input and standard output must be a terminal\n", stderr);
    return 1;
  }
  if (const std::string problem = terminalTypeProblem(); !problem.empty()) {
    std::fprintf(stderr, "mossglen: %s\n", problem.c_str());
    return 1;
  }
  // Only the character type follows the user's locale: numbers are written
  // and read the same everywhere.
  std::setlocale(LC_CTYPE, "");
  const cp437::GlyphSet glyphs = localeIsUtf8() ? cp437::GlyphSet::Unicode : cp437::GlyphSet::Ascii;
  termios shellModes{};
  tcgetattr(STDOUT_FILENO, &shellModes);

  // The handlers come first, so that curses leaves these signals to us.
  SignalCatcher signals;
  CursesSession session;
  if (!session.isOpen()) {
    std::fputs("mossglen: curses could not start on this terminal\n", stderr);
    return 1;
  }
  nonl();
  cbreak();
  noecho();
  typeahead(-1);  // curses never reads standard input, not even to peek
  ColourDepth depth = ColourDepth::None;
  if (has_colors()) {
    start_color();
    depth = colourDepthFor(COLORS);
  }
  signals.armEmergencyExit(STDOUT_FILENO, shellModes, fullScreenResetBytes());

  TerminalDevice device(signals, TerminalTraits{depth, glyphs});
  int status = 0;
  try {
    status = play(device);
  } catch (const InputClosed&) {
    status = 0;
  } catch (const SignalStop& stop) {
    status = 128 + stop.signal;
  }
  if (status < 128) {
    if (const int late = signals.take().stopSignal; late != 0) status = 128 + late;
  }
  // The last screen stays readable: the alternate screen takes it away, so it
  // is written again as text on the normal screen; a terminal without one
  // keeps it, and the cursor goes below its last line, as on the console.
  const std::string lastText = screenAsText(device.lastScreen(), glyphs);
  const bool keptByTerminal = !hasAlternateScreen() && !device.showsSizeMessage();
  const auto rowsUsed = static_cast<int>(std::count(lastText.begin(), lastText.end(), '\n'));
  const std::string belowLastLine = keptByTerminal ? cursorAddressBytes(std::min(rowsUsed, kRows - 1), 0) : std::string();
  session.close();
  signals.release();
  const std::string& after = keptByTerminal ? belowLastLine : lastText;
  std::fwrite(after.data(), 1, after.size(), stdout);
  std::fflush(stdout);
  return status;
}

}  // namespace console
