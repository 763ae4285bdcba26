// The terminal device: the frame builder draws, standard input is read directly.
//
// The terminal's description (terminfo) gives the control sequences; the
// frame builder turns each change of the screen into bytes, which go out in
// one write per frame. Keys are read from file descriptor 0 with poll(),
// together with the pipe the signal handlers write to, and decoded by the
// KeyDecoder, so that waiting blocks in the kernel and a lone Esc, a resize,
// a suspension and a stop signal are all seen at the same place.
//
// The game draws on the terminal's normal screen, not on an alternate one:
// its last screen then stays after the end exactly as the player saw it,
// characters and colours, with nothing drawn a second time. At the end the
// colours and attributes are reset for the shell and the cursor goes below
// the last row the game wrote.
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

#include "console/terminal/bell_limit.h"
#include "console/terminal/frame_builder.h"
#include "console/terminal/key_decoder.h"
#include "console/terminal/size_message.h"
#include "console/terminal/terminal_cell.h"
#include "console/terminal/terminal_device.h"
#include "console/terminal/terminal_signals.h"
#include "console/terminal/terminal_type.h"

namespace console {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Thrown from a wait when a stop signal came; unwinds the game like the end
// of input does. Not a std::exception, so no handler of the game takes it.
struct SignalStop {
  int signal;
};

constexpr std::size_t kReadSize = 256;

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
// interrupt keys still send their signals. The shell's modes, colours and
// attributes and a shown cursor come back on every way out of the scope.
class TerminalSession {
 public:
  TerminalSession(const termios& shellModes, std::string restoreBytes)
      : shellModes_(shellModes), restoreBytes_(std::move(restoreBytes)) {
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

  // Set once the game has drawn, so that the way out resets what it set.
  void drew() { drew_ = true; }
  // For a suspension: the shell's modes and look, with the cursor moved by
  // `cursorMove` (sent only when the game drew).
  void suspend(const std::string& cursorMove) {
    tcsetattr(STDOUT_FILENO, TCSADRAIN, &shellModes_);
    if (drew_) writeAll(STDOUT_FILENO, restoreBytes_ + cursorMove);
  }
  // The game's modes, at the start and again after any stop.
  void resume() { tcsetattr(STDOUT_FILENO, TCSADRAIN, &gameModes_); }
  // The shell's modes and look for good, with the cursor moved by
  // `cursorMove`, in one write.
  void close(const std::string& cursorMove) {
    if (closed_) return;
    closed_ = true;
    suspend(cursorMove);
  }

 private:
  termios shellModes_;
  termios gameModes_{};
  std::string restoreBytes_;
  bool drew_ = false;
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
  TerminalDevice(SignalCatcher& signals, TerminalSession& session, FrameBuilder& frames,
                 std::function<std::string(int, int)> cursorAddress, std::string bellBytes)
      : signals_(signals),
        session_(session),
        frames_(frames),
        cursorAddress_(std::move(cursorAddress)),
        bellBytes_(std::move(bellBytes)) {
    window_ = windowSize();
    tooSmall_ = windowTooSmall();
  }

  void mirror(const Screen& screen, CursorState cursor) override {
    // The game shows the screen before every key it reads; when nothing
    // changed (a key the screen ignores, a paste of many), nothing is drawn.
    const bool same = drawn_ && screen == wanted_ && cursor.row == wantedCursor_.row &&
                      cursor.column == wantedCursor_.column && cursor.visible == wantedCursor_.visible;
    if (same) {
      flush();
      return;
    }
    wanted_ = screen;
    wantedCursor_ = cursor;
    drawn_ = true;
    present();
  }

  std::optional<KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override;
  // Goes out with the next frame, or before the next wait; once per burst of input.
  void bell() override {
    if (bells_.mayRing()) pending_ += bellBytes_;
  }
  bool interactive() const override { return true; }

  // The bytes that put the cursor at the start of the row below the last one
  // the game wrote (scrolling when that row is the window's last).
  std::string belowLastRow() const;

 private:
  bool windowTooSmall() const { return window_.rows < kRows || window_.columns < kColumns; }
  void present();
  void flush();
  void waitForInput(int timeoutMs);
  void resize();
  void suspend();
  void goOnAfterStop();

  SignalCatcher& signals_;
  TerminalSession& session_;
  FrameBuilder& frames_;
  std::function<std::string(int, int)> cursorAddress_;
  std::string pending_;  // bytes for the terminal, sent in one write
  std::string bellBytes_;
  BellLimit bells_;
  KeyDecoder decoder_;
  Screen wanted_;
  CursorState wantedCursor_;
  WindowSize window_;
  bool tooSmall_ = false;
  int rowsShown_ = 0;  // the rows the last frame or message wrote on
  bool drawn_ = false;  // a screen was mirrored
};

void TerminalDevice::present() {
  if (tooSmall_) {
    const std::vector<std::string> message = sizeMessage(window_.rows, window_.columns);
    pending_ += frames_.textFrame(message);
    rowsShown_ = static_cast<int>(message.size());
  } else {
    const std::string frame = frames_.frame(wanted_, wantedCursor_);
    // A frame that changes nothing (a key the screen ignores) leaves the
    // rows shown as they were.
    if (!frame.empty()) {
      pending_ += frame;
      rowsShown_ = lastRowShown(wanted_);
    }
  }
  flush();
}

void TerminalDevice::flush() {
  if (pending_.empty()) return;
  session_.drew();
  writeAll(STDOUT_FILENO, pending_);
  pending_.clear();
}

std::string TerminalDevice::belowLastRow() const {
  // Rows are 0-based for the terminal: row rowsShown_ is the one below.
  const int windowRows = windowSize().rows;
  if (rowsShown_ < windowRows) return cursorAddress_(rowsShown_, 0);
  return cursorAddress_(windowRows - 1, 0) + "\n";  // at column 1: a line feed is enough
}

std::optional<KeyText> TerminalDevice::readKey(std::optional<std::chrono::milliseconds> timeout) {
  std::optional<SteadyClock::duration> remaining;
  if (timeout) remaining = *timeout;
  auto last = SteadyClock::now();
  for (bool first = true;; first = false) {
    // One reading of the clock for a key already waiting (a paste is many).
    const auto now = first ? last : SteadyClock::now();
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
    if (events.suspended) {
      suspend();
    } else if (events.continued) {
      goOnAfterStop();
    } else if (events.resized) {
      resize();
    }
  }
  if ((fds[0].revents & POLLIN) != 0) {
    std::array<char, kReadSize> bytes;
    const ssize_t got = read(STDIN_FILENO, bytes.data(), bytes.size());
    if (got > 0) {
      const auto now = SteadyClock::now();
      bells_.inputAt(now);
      decoder_.feed(std::string_view(bytes.data(), static_cast<std::size_t>(got)), now);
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
  session_.suspend(belowLastRow());
  signals_.stopAsSuspended();
  goOnAfterStop();
}

// After any stop (Ctrl+Z, or SIGSTOP sent from outside): the shell may have
// put its own modes back and written on the screen, and the window may have
// changed meanwhile.
void TerminalDevice::goOnAfterStop() {
  session_.resume();
  resize();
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
  const std::string restoreBytes = description.restoreLook();

  SignalCatcher signals;
  TerminalSession session(shellModes, restoreBytes);
  // From a handler the last row is not known: the cursor goes below the
  // game's 25 rows.
  signals.armEmergencyExit(STDOUT_FILENO, shellModes, restoreBytes + controls.cursorAddress(kRows - 1, 0) + "\n");
  FrameBuilder frames(controls, TerminalTraits{colourDepthFor(description.colours()), glyphs});
  // The first frame clears the screen.
  TerminalDevice device(signals, session, frames, controls.cursorAddress, controls.bell);
  int status = 0;
  try {
    status = play(device);
  } catch (const InputClosed&) {
    status = 0;
  } catch (const SignalStop& stop) {
    status = 128 + stop.signal;
  } catch (...) {
    session.close(device.belowLastRow());
    throw;
  }
  if (status < 128) {
    if (const int late = signals.take().stopSignal; late != 0) status = 128 + late;
  }
  // The last screen stays as the game left it.
  session.close(device.belowLastRow());
  signals.release();
  return status;
}

}  // namespace console
