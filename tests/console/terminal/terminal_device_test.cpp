// The terminal device on a pseudo-terminal: each test runs runInTerminal in a
// child process whose terminal is the slave side, and reads what the child
// sends from the master side.
#include "console/terminal/terminal_device.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace console {
namespace {

constexpr int kModesChanged = 99;  // the child's status when the terminal was left changed
constexpr int kThrew = 50;         // the child's status when runInTerminal let an exception out

// xterm-256color's sgr0, op and cnorm: colours and attributes reset, the cursor shown.
const std::string kLookRestored = "\x1b(B\x1b[m\x1b[39;49m\x1b[?12l\x1b[?25h";
// The alternate screen the game does not use, so that its last screen stays.
const std::string kAlternateScreen = "\x1b[?1049";

std::size_t count(const std::string& text, const std::string& part) {
  std::size_t found = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
  return found;
}

bool sameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

bool utf8LocaleExists() {
  const locale_t probe = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (probe == static_cast<locale_t>(nullptr)) return false;
  freelocale(probe);
  return true;
}

// A child on a fresh 80 x 25 pseudo-terminal running `play` through
// runInTerminal. Its status is runInTerminal's result, or kModesChanged when
// the terminal modes after it differ from those before.
class TerminalChild {
 public:
  TerminalChild(const char* term, std::function<int(Device&)> play) {
    int errorPipe[2];
    if (pipe(errorPipe) != 0) throw std::runtime_error("pipe");
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    std::fflush(nullptr);
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ < 0) throw std::runtime_error("forkpty");
    if (pid_ == 0) {
      dup2(errorPipe[1], STDERR_FILENO);
      close(errorPipe[0]);
      close(errorPipe[1]);
      setenv("TERM", term, 1);
      setenv("LC_ALL", "C.UTF-8", 1);
      termios before{};
      tcgetattr(STDIN_FILENO, &before);
      int status = kThrew;
      try {
        status = runInTerminal(play);
      } catch (...) {
      }
      termios after{};
      if (tcgetattr(STDIN_FILENO, &after) == 0 && !sameModes(before, after)) _exit(kModesChanged);
      _exit(status);
    }
    close(errorPipe[1]);
    errors_ = errorPipe[0];
  }

  ~TerminalChild() {
    if (pid_ > 0 && !waited_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
    close(errors_);
  }

  pid_t pid() const { return pid_; }
  int master() const { return master_; }
  const std::string& output() const { return output_; }

  // Reads what the child sends until `text` has come; false when the child
  // ended first (or sent nothing for a long while, so a broken test fails
  // rather than hangs).
  bool readUntil(std::string_view text) {
    const std::size_t from = output_.size();
    while (output_.find(text, from > text.size() ? from - text.size() : 0) == std::string::npos) {
      if (readSome(20000) != Read::Data) return false;
    }
    return true;
  }

  void type(std::string_view bytes) const { ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

  void resize(unsigned short columns, unsigned short rows) const {
    winsize size{};
    size.ws_row = rows;
    size.ws_col = columns;
    ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH to the child
  }

  void hangUp() {
    close(master_);
    master_ = -1;
  }

  // Reads to the end and returns the exit status, or 1000 + the signal that
  // killed the child. A child that goes quiet without ending is killed, so a
  // broken test fails rather than hangs.
  int wait() {
    Read last = Read::Data;
    while (master_ >= 0 && (last = readSome(20000)) == Read::Data) {
    }
    if (last == Read::Quiet) kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    waited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
  }

  std::string errors() const {
    std::string text;
    char buffer[512];
    ssize_t got = 0;
    while ((got = read(errors_, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<std::size_t>(got));
    return text;
  }

 private:
  enum class Read { Data, Closed, Quiet };
  Read readSome(int patienceMs) {
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, patienceMs) <= 0) return Read::Quiet;
    char buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) return Read::Closed;  // EIO: the child closed its side
    output_.append(buffer, static_cast<std::size_t>(got));
    return Read::Data;
  }

  pid_t pid_ = -1;
  int master_ = -1;
  int errors_ = -1;
  bool waited_ = false;
  std::string output_;
};

Screen screenWithText(int row, std::string_view text, std::uint8_t foreground = 7, std::uint8_t background = 0) {
  Screen screen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    Cell& cell = screen.at(row, static_cast<int>(i) + 1);
    cell.character = static_cast<unsigned char>(text[i]);
    cell.foreground = foreground;
    cell.background = background;
  }
  return screen;
}

// Shows `screen`, then waits for keys until `q`.
int showAndWaitForQ(Device& device, const Screen& screen) {
  device.mirror(screen, CursorState{});
  while (device.readKey(std::nullopt) != KeyText("q")) {
  }
  return 7;
}

TEST(TerminalDevice, AnUnknownTermStopsWithAMessageAndLeavesTheTerminalAlone) {
  for (const char* term : {"no-such-terminal-here", "dumb"}) {
    bool played = false;
    TerminalChild child(term, [&played](Device&) {
      played = true;
      return 42;
    });
    EXPECT_EQ(child.wait(), 1) << term;
    EXPECT_EQ(child.output(), "") << term;  // not a byte went to the terminal
    EXPECT_NE(child.errors().find(std::string("'") + term + "'"), std::string::npos) << term;
  }
}

// TERM is outside text: its control bytes reach standard error as visible
// escapes, never as a sequence that acts on the terminal (here: one that
// sets the window title).
TEST(TerminalDevice, ControlBytesOfAnUnknownTermAreShownAsEscapes) {
  TerminalChild child("x\x1b]0;PWN\x07", [](Device&) { return 42; });
  EXPECT_EQ(child.wait(), 1);
  const std::string errors = child.errors();
  EXPECT_NE(errors.find("'x\\e]0;PWN\\a' (TERM)"), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\x1b'), std::string::npos) << errors;
  EXPECT_EQ(errors.find('\x07'), std::string::npos) << errors;
}

TEST(TerminalDevice, WithoutATerminalItStopsWithAMessage) {
  int errorPipe[2];
  ASSERT_EQ(pipe(errorPipe), 0);
  std::fflush(nullptr);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int nothing = open("/dev/null", O_RDWR);
    dup2(nothing, STDIN_FILENO);
    dup2(nothing, STDOUT_FILENO);
    dup2(errorPipe[1], STDERR_FILENO);
    _exit(runInTerminal([](Device&) { return 42; }));
  }
  close(errorPipe[1]);
  int status = 0;
  waitpid(pid, &status, 0);
  char buffer[512] = {};
  const ssize_t got = read(errorPipe[0], buffer, sizeof buffer - 1);
  close(errorPipe[0]);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_GT(got, 0);
  EXPECT_NE(std::string(buffer).find("terminal"), std::string::npos);
}

TEST(TerminalDevice, ControlBytesOfTheModelAreDrawnAsGlyphs) {
  const bool utf8 = utf8LocaleExists();
  // A name as an edited save file could hold it: ESC [ 3 1 m, BEL, CR, DEL.
  const Screen screen = screenWithText(1, "Name:\x1b[31m\x07\r\x7f!", 15, 9);
  TerminalChild child("xterm-256color", [&screen](Device& device) { return showAndWaitForQ(device, screen); });
  const std::string drawn = utf8 ? "\xe2\x86\x90[31m\xe2\x80\xa2\xe2\x99\xaa\xe2\x8c\x82!" : "<[31m*~^!";
  ASSERT_TRUE(child.readUntil(drawn)) << child.output();
  child.type("q");
  ASSERT_EQ(child.wait(), 7) << child.errors();
  EXPECT_EQ(child.output().find('\x07'), std::string::npos);  // no bell was rung
  EXPECT_EQ(child.output().find('\x7f'), std::string::npos);
  // After the end the screen stays as drawn (once, never drawn again), the
  // look is reset and the cursor goes to row 2, below the one row written.
  EXPECT_EQ(count(child.output(), "Name:" + drawn), 1U);
  EXPECT_EQ(child.output().find(kAlternateScreen), std::string::npos);
  const std::string end = kLookRestored + "\x1b[2;1H";
  ASSERT_GE(child.output().size(), end.size());
  EXPECT_EQ(child.output().substr(child.output().size() - end.size()), end);
}

TEST(TerminalDevice, AtTheEndTheCursorGoesBelowTheLastRowWritten) {
  struct Case {
    const char* what;
    int lastRow;
    unsigned short windowRows;
    std::string end;
  };
  const Case cases[] = {
      {"text down to row 5", 5, 25, "\x1b[6;1H"},
      {"text on row 25 of 25 rows: one row scrolls", 25, 25, "\x1b[25;1H\r\n"},
      {"text on row 25 of 30 rows", 25, 30, "\x1b[26;1H"},
  };
  for (const Case& c : cases) {
    const Screen screen = screenWithText(c.lastRow, "last words", 10, 0);
    TerminalChild child("xterm-256color", [&screen](Device& device) { return showAndWaitForQ(device, screen); });
    if (c.windowRows != 25) child.resize(80, c.windowRows);
    ASSERT_TRUE(child.readUntil("last words")) << c.what;
    child.type("q");
    ASSERT_EQ(child.wait(), 7) << c.what;
    const std::string end = kLookRestored + c.end;
    ASSERT_GE(child.output().size(), end.size()) << c.what;
    EXPECT_EQ(child.output().substr(child.output().size() - end.size()), end) << c.what;
  }
}

TEST(TerminalDevice, KeysArriveDecodedAndALoneEscArrivesByItself) {
  TerminalChild child("xterm-256color", [](Device& device) {
    device.mirror(screenWithText(1, "ready"), CursorState{});
    std::vector<KeyText> keys;
    while (keys.size() < 3) keys.push_back(*device.readKey(std::nullopt));
    if (keys != std::vector<KeyText>{extendedKey(scan::kUp), "a", extendedKey(scan::kF12)}) return 1;
    device.mirror(screenWithText(1, "first keys fine"), CursorState{});
    if (device.readKey(std::nullopt) != KeyText(1, kEscape)) return 2;
    device.mirror(screenWithText(1, "lone Esc came"), CursorState{});
    return device.readKey(std::nullopt) == KeyText("\x82") ? 7 : 3;  // é typed in UTF-8
  });
  ASSERT_TRUE(child.readUntil("ready"));
  child.type("\x1b[1;5Aa\x1b[24~");
  ASSERT_TRUE(child.readUntil("first keys fine")) << child.output();
  child.type("\x1b");  // and nothing after it
  ASSERT_TRUE(child.readUntil("lone Esc came")) << child.output();
  child.type("\xc3\xa9");
  EXPECT_EQ(child.wait(), utf8LocaleExists() ? 7 : 3);
}

TEST(TerminalDevice, ATimedWaitWithNoKeyEndsWithNothing) {
  TerminalChild child("xterm-256color", [](Device& device) {
    device.mirror(screenWithText(1, "waiting"), CursorState{});
    return device.readKey(std::chrono::milliseconds(50)) == std::nullopt ? 7 : 1;
  });
  EXPECT_EQ(child.wait(), 7);
}

TEST(TerminalDevice, StopSignalsRestoreTheTerminalAndExitWith128PlusTheSignal) {
  struct Case {
    const char* what;
    std::function<void(TerminalChild&)> stop;
    int status;
  };
  const Case cases[] = {
      {"SIGTERM", [](TerminalChild& child) { kill(child.pid(), SIGTERM); }, 128 + SIGTERM},
      {"SIGINT", [](TerminalChild& child) { kill(child.pid(), SIGINT); }, 128 + SIGINT},
      {"SIGQUIT", [](TerminalChild& child) { kill(child.pid(), SIGQUIT); }, 128 + SIGQUIT},
      {"SIGHUP", [](TerminalChild& child) { kill(child.pid(), SIGHUP); }, 128 + SIGHUP},
      {"Ctrl+C typed", [](TerminalChild& child) { child.type("\x03"); }, 128 + SIGINT},
  };
  for (const Case& c : cases) {
    TerminalChild child("xterm-256color", [](Device& device) { return showAndWaitForQ(device, screenWithText(1, "playing")); });
    ASSERT_TRUE(child.readUntil("playing")) << c.what;
    c.stop(child);
    EXPECT_EQ(child.wait(), c.status) << c.what;  // kModesChanged if the modes were left raw
    EXPECT_NE(child.output().find(kLookRestored), std::string::npos) << c.what;
  }
}

// A program that does not come back to a wait after a stop signal is ended by
// the next one, straight from the handler, which still restores the terminal.
TEST(TerminalDevice, ASecondStopSignalEndsABusyProgramFromTheHandler) {
  TerminalChild child("xterm-256color", [](Device& device) -> int {
    device.mirror(screenWithText(1, "busy"), CursorState{});
    for (;;) pause();
  });
  ASSERT_TRUE(child.readUntil("busy"));
  const std::size_t before = child.output().size();
  // Two different signals, so that they cannot merge; the kernel may hand
  // them over in either order, and the second one sets the status.
  kill(child.pid(), SIGTERM);
  kill(child.pid(), SIGINT);
  const int status = child.wait();
  EXPECT_TRUE(status == 128 + SIGINT || status == 128 + SIGTERM) << status;
  EXPECT_NE(child.output().find(kLookRestored, before), std::string::npos);
}

TEST(TerminalDevice, AHangUpEndsTheProgram) {
  TerminalChild child("xterm-256color", [](Device& device) { return showAndWaitForQ(device, screenWithText(1, "playing")); });
  ASSERT_TRUE(child.readUntil("playing"));
  child.hangUp();
  const int status = child.wait();
  // The hang-up signal or the end of input, whichever the child sees first.
  EXPECT_TRUE(status == 0 || status == 128 + SIGHUP) << status;
}

TEST(TerminalDevice, ASmallWindowAsksForMoreRoomAndTheGameComesBack) {
  TerminalChild child("xterm-256color", [](Device& device) { return showAndWaitForQ(device, screenWithText(1, "the town")); });
  ASSERT_TRUE(child.readUntil("the town"));
  child.resize(60, 20);
  ASSERT_TRUE(child.readUntil("larger")) << child.output();
  const std::size_t messageAt = child.output().size();
  child.resize(80, 25);
  ASSERT_TRUE(child.readUntil("the town")) << child.output().substr(messageAt);
  child.type("q");
  EXPECT_EQ(child.wait(), 7);
}

// Ctrl+Z stops the game with SIGTSTP, as a shell expects (the end-to-end
// tests show the stop and fg under a shell). Here no shell could continue
// the game, so the kernel drops the stop: the game hands the terminal over
// and takes it back at once, redrawn, and never hangs.
TEST(TerminalDevice, CtrlZWhereNoShellCanContinueTheGameGoesOnRedrawn) {
  TerminalChild child("xterm-256color", [](Device& device) { return showAndWaitForQ(device, screenWithText(1, "the town")); });
  ASSERT_TRUE(child.readUntil("the town"));
  const std::size_t typedAt = child.output().size();
  child.type("\x1a");  // Ctrl+Z
  // The shell's look, the cursor below the game's screen; then the game again.
  ASSERT_TRUE(child.readUntil(kLookRestored + "\x1b[2;1H")) << child.output().substr(typedAt);
  const std::size_t handedAt = child.output().find(kLookRestored + "\x1b[2;1H", typedAt);
  if (child.output().find("the town", handedAt) == std::string::npos) {
    ASSERT_TRUE(child.readUntil("the town")) << child.output().substr(typedAt);
  }
  EXPECT_NE(child.output().find("\x1b[H\x1b[2J", typedAt), std::string::npos);  // cleared and drawn again
  EXPECT_NE(child.output().find("\x1b[?25l", typedAt), std::string::npos);      // the cursor hidden again
  termios modes{};
  ASSERT_EQ(tcgetattr(child.master(), &modes), 0);
  EXPECT_EQ(modes.c_lflag & (ECHO | ICANON), 0U);  // the game's modes
  child.type("q");
  EXPECT_EQ(child.wait(), 7);  // kModesChanged if the modes were left changed
}

// SIGSTOP cannot be caught: the game stops as it is, and the shell puts its
// own modes back. On SIGCONT the game sets its modes again and redraws.
TEST(TerminalDevice, AfterAStopFromOutsideTheGameSetsItsModesAgainAndRedraws) {
  TerminalChild child("xterm-256color", [](Device& device) {
    device.mirror(screenWithText(1, "the town"), CursorState{});
    const auto key = device.readKey(std::nullopt);
    device.mirror(screenWithText(1, key == KeyText("a") ? "got a alone" : "got something else"), CursorState{});
    return device.readKey(std::nullopt) == KeyText("q") ? 7 : 1;
  });
  ASSERT_TRUE(child.readUntil("the town"));
  termios gameModes{};
  ASSERT_EQ(tcgetattr(child.master(), &gameModes), 0);
  kill(child.pid(), SIGSTOP);
  int status = 0;
  ASSERT_EQ(waitpid(child.pid(), &status, WUNTRACED), child.pid());
  ASSERT_TRUE(WIFSTOPPED(status));
  termios shellModes = gameModes;  // what a shell puts back: echo, lines, output processing
  shellModes.c_lflag |= ECHO | ICANON;
  shellModes.c_oflag |= OPOST;
  ASSERT_EQ(tcsetattr(child.master(), TCSANOW, &shellModes), 0);
  const std::size_t stoppedAt = child.output().size();
  kill(child.pid(), SIGCONT);
  ASSERT_TRUE(child.readUntil("the town")) << child.output().substr(stoppedAt);
  EXPECT_NE(child.output().find("\x1b[H\x1b[2J", stoppedAt), std::string::npos);  // cleared and drawn again
  termios modes{};
  ASSERT_EQ(tcgetattr(child.master(), &modes), 0);
  EXPECT_TRUE(sameModes(modes, gameModes));
  // A key counts at once, without Enter, and is not echoed.
  child.type("a");
  ASSERT_TRUE(child.readUntil("got a alone")) << child.output().substr(stoppedAt);
  child.type("q");
  EXPECT_EQ(child.wait(), 7);
}

// A paste of refused characters rings once; keys typed apart ring each.
TEST(TerminalDevice, TheBellRingsOncePerBurstOfInput) {
  TerminalChild child("xterm-256color", [](Device& device) {
    device.mirror(screenWithText(1, "ready"), CursorState{});
    int keys = 0;
    int row = 1;
    for (;;) {
      const auto key = device.readKey(std::nullopt);
      if (key == KeyText("q")) return 7;
      device.bell();  // every other key is refused
      // Each count on a row of its own, so that it is drawn whole.
      if (++keys == 100'000 || key == KeyText("!")) device.mirror(screenWithText(++row, "keys " + std::to_string(keys)), CursorState{});
    }
  });
  ASSERT_TRUE(child.readUntil("ready"));
  const std::string paste(100'000, 'x');  // a 100 KB paste, as a terminal hands it over
  for (std::size_t at = 0; at < paste.size(); at += 4096) child.type(std::string_view(paste).substr(at, 4096));
  ASSERT_TRUE(child.readUntil("keys 100000")) << child.output().size();
  EXPECT_EQ(count(child.output(), "\x07"), 1U);
  for (int typed = 1; typed <= 3; ++typed) {
    usleep(300'000);  // a pause: the next key is a burst of its own
    child.type("!");
    ASSERT_TRUE(child.readUntil("keys " + std::to_string(100'000 + typed)));
  }
  child.type("q");
  EXPECT_EQ(child.wait(), 7);
  EXPECT_EQ(count(child.output(), "\x07"), 4U);
}

TEST(TerminalDevice, AGameThatThrowsLeavesTheTerminalRestored) {
  TerminalChild child("xterm-256color", [](Device& device) -> int {
    device.mirror(screenWithText(1, "about to fail"), CursorState{});
    throw std::logic_error("broken");
  });
  // The exception comes out of runInTerminal, with the terminal restored.
  EXPECT_EQ(child.wait(), kThrew);
  EXPECT_NE(child.output().find(kLookRestored + "\x1b[2;1H"), std::string::npos);
}

}  // namespace
}  // namespace console
