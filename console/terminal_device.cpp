// The terminal device: the frame builder draws, standard input is read directly.
//
// The terminal's description (terminfo) gives the control sequences; the
// frame builder turns each change of the screen into bytes, which go out in
// one write per frame. Keys are read from file descriptor 0 with poll(),
// together with the pipe the signal handlers write to, and decoded by the
// KeyDecoder, so that waiting blocks in the kernel and a lone Esc, a resize,
// a suspension and a stop signal are all seen at the same place.
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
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
#include <string_view>
#include <utility>
#include <vector>

#include "console/frame_builder.h"
#include "console/key_decoder.h"
#include "console/terminal_cell.h"
#include "console/terminal_device.h"
#include "console/terminal_signals.h"
#include "console/terminal_type.h"

namespace console {

namespace {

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

// Writes all of `bytes` to `fd` in as few writes as the terminal takes:
// one, unless it is slow to drain. Gives up when the terminal is gone; the
// next wait for a key then sees the hang-up.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && errno == EAGAIN) {
      pollfd out{fd, POLLOUT, 0};
      poll(&out, 1, -1);
    } else {
      return;
    }
  }
}

// The terminal in the game's modes while the session lives: keys come one
// by one, unechoed and untranslated, output goes out untouched, and the
// interrupt keys still send their signals. The shell's modes and its normal
// screen come back on every way out of the scope.
class TerminalSession {
 public:
  TerminalSession(const termios& shellModes, std::string leaveBytes)
      : shellModes_(shellModes), leaveBytes_(std::move(leaveBytes)) {
    gameModes_ = shellModes_;
    gameModes_.c_iflag &= ~static_cast<tcflag_t>(ICRNL | INLCR | IGNCR | IXON | ISTRIP);
    gameModes_.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    gameModes_.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | ECHONL | IEXTEN);
    gameModes_.c_lflag |= ISIG;
    gameModes_.c_cc[VMIN] = 1;
    gameModes_.c_cc[VTIME] = 0;
    resume();
  }
  ~TerminalSession() { close(std::string()); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Set once the full-screen mode was entered, so that leaving sends its bytes.
  void entered() { entered_ = true; }
  // For a suspension: the shell's modes and its normal screen, then the
  // game's modes again (the full-screen mode is entered again by the caller).
  void suspend() {
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &shellModes_);
    if (entered_) writeAll(STDOUT_FILENO, leaveBytes_);
    entered_ = false;
  }
  void resume() { tcsetattr(STDOUT_FILENO, TCSADRAIN, &gameModes_); }
  // Puts the shell's modes back and leaves the full-screen mode, then writes
  // `after`, all in one write.
  void close(const std::string& after) {
    if (closed_) return;
    closed_ = true;
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &shellModes_);
    writeAll(STDOUT_FILENO, (entered_ ? leaveBytes_ : std::string()) + after);
  }

 private:
  termios shellModes_;
  termios gameModes_{};
  std::string leaveBytes_;
  bool entered_ = false;
  bool closed_ = false;
};

struct WindowSize {
  int rows = kRows;
  int columns = kColumns;
};

WindowSize windowSize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    return WindowSize{size.ws_row, size.ws_col};
  }
  return WindowSize{};
}

class TerminalDevice final : public Device {
 public:
  TerminalDevice(SignalCatcher& signals, TerminalSession& session, FrameBuilder& frames, std::string enterBytes,
                 std::string bellBytes)
      : signals_(signals),
        session_(session),
        frames_(frames),
        enterBytes_(std::move(enterBytes)),
        pending_(enterBytes_),
        bellBytes_(std::move(bellBytes)) {
    window_ = windowSize();
    tooSmall_ = windowTooSmall();
  }

  void mirror(const Screen& screen, CursorState cursor) override {
    wanted_ = screen;
    wantedCursor_ = cursor;
    present();
  }

  std::optional<KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  // Goes out with the next frame, or before the next wait.
  void bell() override { pending_ += bellBytes_; }
  bool interactive() const override { return true; }

  // The screen as the game last showed it.
  const Screen& lastScreen() const { return wanted_; }
  // True while the window is too small and a message stands in for the game.
  bool showsSizeMessage() const { return tooSmall_; }

 private:
  bool windowTooSmall() const { return window_.rows < kRows || window_.columns < kColumns; }
  void present();
  void flush();
  std::vector<std::string> sizeMessage() const;
  void waitForInput(int timeoutMs);
  void resize();
  void suspend();

  SignalCatcher& signals_;
  TerminalSession& session_;
  FrameBuilder& frames_;
  std::string enterBytes_;
  std::string pending_;  // bytes for the terminal, sent in one write
  std::string bellBytes_;
  KeyDecoder decoder_;
  Screen wanted_;
  CursorState wantedCursor_;
  WindowSize window_;
  bool tooSmall_ = false;
};

void TerminalDevice::present() {
  pending_ += tooSmall_ ? frames_.textFrame(sizeMessage()) : frames_.frame(wanted_, wantedCursor_);
  flush();
}

void TerminalDevice::flush() {
  if (pending_.empty()) return;
  session_.entered();  // the first bytes sent enter the full-screen mode
  writeAll(STDOUT_FILENO, pending_);
  pending_.clear();
}

std::vector<std::string> TerminalDevice::sizeMessage() const {
  const std::string text = "The game needs a window of at least " + std::to_string(kColumns) + " columns and " +
                           std::to_string(kRows) + " rows; this one has " + std::to_string(window_.columns) +
                           " columns and " + std::to_string(window_.rows) +
                           " rows. Please make the window larger: the game goes on where it was as soon as it fits.";
  std::vector<std::string> lines = wrapWords(text, window_.columns);
  if (lines.size() > static_cast<std::size_t>(window_.rows)) lines.resize(static_cast<std::size_t>(window_.rows));
  return lines;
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
  flush();  // a bell rung since the last frame
  std::array<pollfd, 2> fds{pollfd{STDIN_FILENO, POLLIN, 0}, pollfd{signals_.fd(), POLLIN, 0}};
  if (poll(fds.data(), fds.size(), timeoutMs) < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    throw InputClosed();
  }
  if ((fds[1].revents & POLLIN) != 0) {
    const SignalCatcher::Events events = signals_.take();
    if (events.stopSignal != 0) throw SignalStop{events.stopSignal};
    if (events.suspended) suspend();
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

// Ctrl+Z: the shell gets its terminal back while the game is stopped; when
// it goes on, the screen is drawn again as it was.
void TerminalDevice::suspend() {
  session_.suspend();
  kill(getpid(), SIGSTOP);
  session_.resume();
  pending_ = enterBytes_ + pending_;
  resize();  // the window may have changed meanwhile
}

void TerminalDevice::resize() {
  window_ = windowSize();
  tooSmall_ = windowTooSmall();
  frames_.forget();
  present();
}

}  // namespace

int runInTerminal(const std::function<int(Device&)>& play) {
  if (isatty(STDIN_FILENO) == 0 || isatty(STDOUT_FILENO) == 0) {
    std::fputs("mossglen: standard input and standard output must be a terminal\n", stderr);
    return 1;
  }
  const TerminalDescription description;
  if (!description.problem().empty()) {
    std::fprintf(stderr, "mossglen: %s\n", description.problem().c_str());
    return 1;
  }
  // Only the character type follows the user's locale: numbers are written
  // and read the same everywhere.
  std::setlocale(LC_CTYPE, "");
  const cp437::GlyphSet glyphs = localeIsUtf8() ? cp437::GlyphSet::Unicode : cp437::GlyphSet::Ascii;
  termios shellModes{};
  tcgetattr(STDOUT_FILENO, &shellModes);
  const TerminalControls controls = description.controls();
  const std::string leaveBytes = description.leaveFullScreen();

  SignalCatcher signals;
  TerminalSession session(shellModes, leaveBytes);
  signals.armEmergencyExit(STDOUT_FILENO, shellModes, leaveBytes);
  FrameBuilder frames(controls, TerminalTraits{colourDepthFor(description.colours()), glyphs});
  // The full-screen mode is entered with the first frame, in its write; the
  // screen starts cleared.
  TerminalDevice device(signals, session, frames, description.enterFullScreen(), controls.bell);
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
  const bool keptByTerminal = !description.hasAlternateScreen() && !device.showsSizeMessage();
  const auto rowsUsed = static_cast<int>(std::count(lastText.begin(), lastText.end(), '\n'));
  session.close(keptByTerminal ? controls.cursorAddress(std::min(rowsUsed, kRows - 1), 0) : lastText);
  signals.release();
  return status;
}

}  // namespace console
