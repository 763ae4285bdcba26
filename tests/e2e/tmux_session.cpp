/*
 * Turns each request about the screen or keys into one tmux command line, run through runCommand,
 * and turns the text that comes back into rows, coloured cells or a format's value. The
 * constructor starts a private server whose pane runs the program and then writes its exit status
 * to a file; the destructor ends that server and removes what is left on disk. No screen contents
 * are kept between calls, so every read shows the pane as it is at that moment. The waiting
 * methods therefore repeat a read until it satisfies them or the limit has passed.
 */
#include "tmux_session.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "process_probe.h"

namespace e2e {

namespace {

constexpr auto kPollEvery = 25ms;
constexpr const char* kSessionName = "journey";

// A line end closes a row and does not open another: "a\n\nb\n" gives "a", "" and "b".
std::vector<std::string> splitRows(const std::string& text) {
  std::vector<std::string> rows;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) rows.push_back(line);
  return rows;
}

// Applies one SGR parameter list ("1;32", "38;5;10", "0", "") to a cell's colours.
void applySgr(std::string_view parameters, PaneCell& pen) {
  // An empty parameter counts as 0, so "" gives {0}, a full reset, and ";1" gives {0, 1}, a reset
  // followed by bold.
  std::vector<int> values;
  std::string number;
  for (const char c : parameters) {
    if (c == ';' || c == ':') {
      values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
      number.clear();
    } else {
      number += c;
    }
  }
  values.push_back(number.empty() ? 0 : std::atoi(number.c_str()));
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int v = values[i];
    if (v == 0) {
      pen = PaneCell{};
    } else if (v == 1) {
      pen.bold = true;
    } else if (v == 22) {
      pen.bold = false;
    } else if (v >= 30 && v <= 37) {
      pen.foreground = v - 30;
    } else if (v == 39) {
      pen.foreground = -1;
    } else if (v >= 40 && v <= 47) {
      pen.background = v - 40;
    } else if (v == 49) {
      pen.background = -1;
    } else if (v >= 90 && v <= 97) {
      // The bright colours follow the eight plain ones in the palette: 92 becomes 92 - 90 + 8 =
      // 10.
      pen.foreground = v - 90 + 8;
    } else if (v >= 100 && v <= 107) {
      pen.background = v - 100 + 8;
    } else if ((v == 38 || v == 48) && i + 2 < values.size() && values[i + 1] == 5) {
      (v == 38 ? pen.foreground : pen.background) = values[i + 2];
      // Steps over the 5 and the palette number, which would otherwise be read as codes of their
      // own: in "38;5;1" the final 1 is a colour, not bold.
      i += 2;
    }
  }
}

}  // namespace

std::string shellQuote(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) {
    if (c == '\'') {
      // A single quote cannot stand inside single quotes, so the string is closed, an escaped
      // quote added and the string opened again: it's becomes 'it'\''s'.
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

CommandResult runCommand(const std::string& command) {
  CommandResult result;
  // The redirections bind to the last command of the line. Errors join the output, which is how
  // tmux's own complaint reaches the constructor's failure message.
  FILE* pipe = popen((command + " </dev/null 2>&1").c_str(), "r");
  if (!pipe) return result;
  char buffer[4096];
  // Reads to the end before pclose waits, so a command with much output is not left blocked on a
  // full pipe.
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) result.output.append(buffer, got);
  const int status = pclose(pipe);
  // A shell ended by a signal has no exit status and gives -1, the same as a pipe that could not
  // be opened.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

bool tmuxAvailable() { return runCommand("command -v tmux").status == 0; }

std::string gameProgram() {
  const char* program = std::getenv("MOSSGLEN_BINARY");
  if (!program || !*program || !std::filesystem::exists(program)) return "";
  // Made absolute because the session starts in another folder, where a relative path would point
  // elsewhere.
  return std::filesystem::absolute(program).string();
}

std::vector<PaneRow> parseColouredCapture(std::string_view captured) {
  std::vector<PaneRow> rows;
  PaneRow row;
  // Lives across rows: a colour set on one row still holds on the next until a sequence changes
  // it.
  PaneCell pen;
  for (std::size_t i = 0; i < captured.size(); ++i) {
    const char c = captured[i];
    if (c == '\x1b' && i + 1 < captured.size() && captured[i + 1] == '[') {
      // A sequence ends at its first letter. Only those ending in 'm' change the pen; others are
      // skipped without making a cell. If no letter follows, reading stops, and the row gathered
      // so far is still kept below.
      const std::size_t end = captured.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", i + 2);
      if (end == std::string_view::npos) break;
      if (captured[end] == 'm') applySgr(captured.substr(i + 2, end - i - 2), pen);
      i = end;
    } else if (c == '\n') {
      row.resize(80, PaneCell{});
      rows.push_back(row);
      row.clear();
    } else {
      PaneCell cell = pen;
      cell.character = c;
      row.push_back(cell);
    }
  }
  if (!row.empty()) {
    row.resize(80, PaneCell{});
    rows.push_back(row);
  }
  // Callers can index 25 rows of 80 cells whatever was captured, even nothing.
  rows.resize(25, PaneRow(80, PaneCell{}));
  return rows;
}

TmuxSession::TmuxSession(const std::filesystem::path& folder, const std::string& command) {
  std::random_device seed;
  // The process id and a random number keep sessions apart, both within one test program and
  // between programs running at once.
  socket_ = "mossglen-e2e-" + std::to_string(getpid()) + "-" + std::to_string(seed());
  statusFile_ = std::filesystem::temp_directory_path() / (socket_ + ".status");
  // After the program the shell writes its exit status aside and stays, so
  // that the pane keeps the program's last screen exactly as it was left.
  const std::string kept = command + "; echo $? > " + shellQuote(statusFile_.string()) + "; exec sleep 600";
  // The option is set in the same call, ahead of new-session, so that it already holds when the
  // pane starts. The shell strips the backslash and hands tmux the bare semicolon as its command
  // separator. The kept line is quoted whole because the pane's shell parses it again.
  const CommandResult result = tmux("set-option -g default-terminal tmux-256color \\; new-session -d -x 80 -y 25 -s " +
                                    std::string(kSessionName) + " -c " + shellQuote(folder.string()) + " " +
                                    shellQuote(kept));
  started_ = result.status == 0;
  if (!started_) {
    // Records a failure without leaving the test, so callers still have to check started().
    ADD_FAILURE() << "tmux did not start: " << result.output;
    return;
  }
  // Asked for now because the server can no longer answer once the destructor has killed it.
  std::string socketPath = tmux("display-message -p '#{socket_path}'").output;
  // With nothing but line ends, find_last_not_of gives npos, and npos + 1 wraps to 0: the whole
  // string goes and the path stays empty.
  socketPath.erase(socketPath.find_last_not_of('\n') + 1);
  socketPath_ = socketPath;
}

TmuxSession::~TmuxSession() {
  tmux("kill-server");
  std::error_code ignored;
  std::filesystem::remove(statusFile_, ignored);
  // The server leaves its socket file behind.
  if (!socketPath_.empty()) std::filesystem::remove(socketPath_, ignored);
}

CommandResult TmuxSession::tmux(const std::string& arguments) const {
  // The empty configuration keeps the user's settings out, and -L selects this session's server.
  // The arguments go to the shell unquoted, so callers quote their own values.
  return runCommand("tmux -f /dev/null -L " + shellQuote(socket_) + " " + arguments);
}

void TmuxSession::type(std::string_view text) const {
  // With -l tmux takes the text literally: "Enter" is typed as five letters, whereas press sends
  // the key.
  tmux("send-keys -t " + std::string(kSessionName) + " -l " + shellQuote(text));
}

void TmuxSession::press(std::string_view keyName) const {
  tmux("send-keys -t " + std::string(kSessionName) + " " + shellQuote(keyName));
}

std::vector<std::string> TmuxSession::rows() const {
  std::vector<std::string> rows = splitRows(tmux("capture-pane -p -t " + std::string(kSessionName)).output);
  // A row of blanks only becomes "", again through npos + 1 being 0.
  for (std::string& row : rows) row.erase(row.find_last_not_of(' ') + 1);
  rows.resize(25);
  return rows;
}

std::vector<PaneRow> TmuxSession::cells() const {
  return parseColouredCapture(tmux("capture-pane -p -e -t " + std::string(kSessionName)).output);
}

std::string TmuxSession::pane() const {
  std::string shown = "the pane:\n";
  int number = 0;
  for (const std::string& row : rows()) {
    char prefix[8];
    // The remainder keeps the number to two digits, so prefix and terminator fit the eight bytes.
    std::snprintf(prefix, sizeof prefix, "%2d |", ++number % 100);
    shown += prefix + row + "\n";
  }
  return shown;
}

bool TmuxSession::waitUntil(const std::function<bool(const std::vector<std::string>&)>& ready,
                            std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Checked before the clock, so the condition is tried at least once even with a limit of zero.
    if (ready(rows())) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(kPollEvery);
  }
}

bool TmuxSession::waitFor(std::string_view text, std::chrono::milliseconds limit) const {
  return waitUntil(
      [&](const std::vector<std::string>& rows) {
        return std::any_of(rows.begin(), rows.end(),
                           [&](const std::string& row) { return row.find(text) != std::string::npos; });
      },
      limit);
}

int TmuxSession::waitForExit(std::chrono::milliseconds limit) const {
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    // Opened afresh on each turn, since the file does not exist until the program ends. A line
    // read without its line end leaves the stream at end of file, not good, so a half-written "13"
    // of "130" is not taken.
    std::ifstream in(statusFile_);
    std::string status;
    // The shell writes the status and a line end once the program has ended.
    if (std::getline(in, status) && in.good()) return std::atoi(status.c_str());
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(kPollEvery);
  }
}

::testing::AssertionResult TmuxSession::waitForScreen(const std::vector<std::string>& expected,
                                                    std::chrono::milliseconds limit) const {
  ::testing::AssertionResult last = ::testing::AssertionFailure();
  // The returned flag is not needed: the lambda leaves each comparison in last, so the final one
  // carries either success or the latest difference.
  waitUntil(
      [&](const std::vector<std::string>& rows) {
        last = rowsAre(rows, expected);
        return static_cast<bool>(last);
      },
      limit);
  return last;
}

std::string TmuxSession::paneFormat(std::string_view format) const {
  std::string expanded = tmux("display-message -p -t " + std::string(kSessionName) + " " + shellQuote(format)).output;
  expanded.erase(expanded.find_last_not_of('\n') + 1);
  return expanded;
}

int TmuxSession::programPid(std::string_view name, std::chrono::milliseconds limit) const {
  // Read once, as the pane's shell keeps its process id throughout, even when exec replaces it
  // with sleep.
  const pid_t shell = static_cast<pid_t>(std::atoi(paneFormat("#{pane_pid}").c_str()));
  const auto until = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (const pid_t pid = childNamed(shell, name); pid > 0) return pid;
    if (std::chrono::steady_clock::now() > until) return -1;
    std::this_thread::sleep_for(kPollEvery);
  }
}

void TmuxSession::resize(int columns, int rows) const {
  tmux("resize-window -t " + std::string(kSessionName) + " -x " + std::to_string(columns) + " -y " +
       std::to_string(rows));
}

void TmuxSession::killPane() const { tmux("kill-pane -t " + std::string(kSessionName)); }

PlayFolder::PlayFolder() : TestFolder("mossglen-e2e-") {
  write("PSAV.DAT", kNewGameFlag);
  write("TIME.DAT", kNewGameDate);
}

}  // namespace e2e
