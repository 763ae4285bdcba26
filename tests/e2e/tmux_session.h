// End-to-end helpers: the real game in a real terminal (tmux), and the game
// folder it plays in.
//
// Offered to: the journeys in tests/e2e/. A TmuxSession runs one program in a
// detached 80 x 25 session on a private tmux server of its own, types keys
// into it and reads its screen, text and colours; it removes its server when
// it goes. A PlayFolder is a fresh temporary game folder, kept when a test
// fails so that its files can be looked at.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "support/screen_rows.h"
#include "support/test_folder.h"

namespace e2e {

using namespace std::chrono_literals;

// How long a journey waits for a screen before it gives up. Generous: the
// game may run under sanitizers on a busy machine.
inline constexpr std::chrono::milliseconds kScreenWait = 20s;

// The text wrapped in single quotes for /bin/sh.
std::string shellQuote(std::string_view text);

// Runs a shell command; its standard output and exit status.
struct CommandResult {
  int status = -1;
  std::string output;
};
CommandResult runCommand(const std::string& command);

bool tmuxAvailable();

// The game program to drive: MOSSGLEN_BINARY from the environment, "" when
// it is not set or not there.
std::string gameProgram();

// One cell of the pane as capture-pane -e shows it. Colours are the terminal's
// palette numbers (0 to 255), -1 for the terminal's default.
struct PaneCell {
  char character = ' ';
  int foreground = -1;
  int background = -1;
  bool bold = false;
};
using PaneRow = std::vector<PaneCell>;  // 80 cells

// Reads the output of capture-pane -p -e into rows of cells.
std::vector<PaneRow> parseColouredCapture(std::string_view captured);

class TmuxSession {
 public:
  // Starts `command` (a shell command line: a program and its arguments,
  // quoted for the shell) in `folder`, in a detached session of 80 x 25 on a
  // private server. The pane stays after the program ends, showing its last
  // screen as the program left it.
  TmuxSession(const std::filesystem::path& folder, const std::string& command);
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  bool started() const { return started_; }

  // Types the text as it stands, one key per character.
  void type(std::string_view text) const;
  // Presses a key by its tmux name: "Enter", "Escape", "Up", "F1", ...
  void press(std::string_view keyName) const;

  // The 25 rows of the pane, trailing blanks dropped.
  std::vector<std::string> rows() const;
  // The pane's rows with their colours.
  std::vector<PaneRow> cells() const;
  // The whole pane as text, with row numbers, for failure messages.
  std::string pane() const;

  // Polls the pane until `ready` holds for its rows or `limit` has passed.
  bool waitUntil(const std::function<bool(const std::vector<std::string>&)>& ready,
                 std::chrono::milliseconds limit = kScreenWait) const;
  // Polls until the pane shows `text` somewhere.
  bool waitFor(std::string_view text, std::chrono::milliseconds limit = kScreenWait) const;
  // Polls until the pane shows exactly these rows (as rowsAre compares
  // them); the last difference when it never does.
  ::testing::AssertionResult waitForScreen(const std::vector<std::string>& expected,
                                           std::chrono::milliseconds limit = kScreenWait) const;
  // Polls until the program has ended; its exit status, or -1 when it did not
  // end in time.
  int waitForExit(std::chrono::milliseconds limit = kScreenWait) const;

  // A tmux format for the pane, such as "#{cursor_flag}", as tmux expands it.
  std::string paneFormat(std::string_view format) const;
  // The process id of the program the pane's shell started, found by its
  // name; -1 when none came within the time bound.
  int programPid(std::string_view name, std::chrono::milliseconds limit = kScreenWait) const;
  // Gives the window a new size, as a user dragging its edge would.
  void resize(int columns, int rows) const;
  // Closes the pane and its terminal, as closing a terminal window does.
  void killPane() const;

 private:
  CommandResult tmux(const std::string& arguments) const;

  std::string socket_;
  std::filesystem::path statusFile_;
  std::filesystem::path socketPath_;
  bool started_ = false;
};

// A fresh temporary game folder holding what a first start needs: PSAV.DAT
// with 0 and TIME.DAT. Removed at the end unless the test failed.
class PlayFolder : public support::TestFolder {
 public:
  PlayFolder();
};

using support::placed;
using support::rowsAre;

// The first start's files, as shipped with the game.
inline constexpr std::string_view kNewGameFlag = "0\r\n";
inline constexpr std::string_view kNewGameDate = "\"01-01-1980\"\r\n";

}  // namespace e2e
