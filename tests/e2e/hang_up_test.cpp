// The terminal going away under the game, and terminals it cannot use. When
// the pane is killed, the pseudo-terminal closed or standard input is at its
// end, the game ends promptly (the bound is 2 seconds; the polls here allow
// 5, since a loaded machine and the sanitizers slow the start and end of a
// program, and the measured time is printed) and uses next to no processor
// time on the way. An unknown or unusable TERM is refused with a message and
// status 1, and the terminal is left as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

#include "journey.h"
#include "process_probe.h"
#include "terminal_settings.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kEndBound = std::chrono::milliseconds(5000);
// More than a busy loop could stay under while the game ends: a spinning
// game uses a whole second each second.
constexpr long long kMostTicksToEnd = 20;

class HangUp : public Journey {};

TEST_F(HangUp, KillingThePaneEndsTheGame) {
  SavedCharacter hero;
  saveGame(hero);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  const int pid = game.programPid(programName());
  ASSERT_GT(pid, 0);
  const auto before = sampleProcess(pid);
  ASSERT_TRUE(before);

  game.killPane();
  const EndOfProcess end = waitForEnd(pid, kEndBound);
  std::cout << "after the pane was killed the game ended in " << end.after.count() << " ms, using "
            << end.cpuTicks - before->cpuTicks << " clock ticks of processor time\n";
  EXPECT_TRUE(end.ended) << "still running " << kEndBound.count() << " ms after the pane was killed";
  EXPECT_LE(end.cpuTicks - before->cpuTicks, kMostTicksToEnd);
  EXPECT_TRUE(savedAs(hero));
  if (!end.ended) ::kill(pid, SIGKILL);
}

// The game on a pseudo-terminal of the test's own, whose master side is then
// closed. With the terminal as its controlling terminal the game gets a
// hang-up signal; without, it only finds its input at an end.
TEST_F(HangUp, ClosingThePseudoTerminalEndsTheGame) {
  for (const bool controlling : {true, false}) {
    SCOPED_TRACE(controlling ? "the controlling terminal" : "not the controlling terminal");
    SavedCharacter hero;
    saveGame(hero);
    int master = -1;
    int slave = -1;
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
    std::fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      setsid();
      if (controlling) ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, STDIN_FILENO);
      dup2(slave, STDOUT_FILENO);
      dup2(slave, STDERR_FILENO);
      close(master);
      close(slave);
      if (chdir(folder.path().c_str()) != 0) _exit(120);
      setenv("TERM", "xterm-256color", 1);
      execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
      _exit(121);
    }
    close(slave);
    // Read what the game draws until its first key wait (the weather's
    // "<MORE>"), so that it never blocks on a full terminal.
    std::string drawn;
    const auto until = Clock::now() + kScreenWait;
    while (drawn.find("<MORE>") == std::string::npos && Clock::now() < until) {
      pollfd fd{master, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[4096];
      const ssize_t got = read(master, buffer, sizeof buffer);
      if (got <= 0) break;
      drawn.append(buffer, static_cast<std::size_t>(got));
    }
    EXPECT_NE(drawn.find("<MORE>"), std::string::npos) << drawn;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // into its wait

    const auto closed = Clock::now();
    close(master);
    int status = 0;
    rusage usage{};
    pid_t ended = 0;
    while ((ended = wait4(pid, &status, WNOHANG, &usage)) == 0 && Clock::now() - closed < kEndBound) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - closed);
    if (ended == 0) {
      ::kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      ADD_FAILURE() << "still running " << kEndBound.count() << " ms after its terminal closed";
      continue;
    }
    const long long ticks = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * ticksPerSecond() +
                            (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * ticksPerSecond() / 1'000'000;
    std::cout << "with " << (controlling ? "" : "no ") << "controlling terminal, the game ended " << took.count()
              << " ms after its terminal closed; processor time over its whole run " << ticks << " ticks\n";
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    // The end of input, or the hang-up signal when it came first.
    if (controlling) {
      EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 128 + SIGHUP) << WEXITSTATUS(status);
    } else {
      EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_LE(ticks, kMostTicksToEnd * 5);  // the whole run, start-up included
    EXPECT_TRUE(savedAs(hero));
  }
}

TEST_F(HangUp, StandardInputNotATerminalIsRefused) {
  SavedCharacter hero;
  saveGame(hero);
  const FolderStamps untouched = stamps();
  // Without any terminal at all, and with the pane's terminal as output but
  // standard input at the end of an empty file.
  const CommandResult alone = runCommand("cd " + shellQuote(folder.path().string()) + " && " + gameCommand());
  EXPECT_EQ(alone.status, 1);
  EXPECT_EQ(alone.output, "mossglen: standard input and standard output must be a terminal\n");

  TerminalSettings settings;
  TmuxSession game(folder.path(), settings.around(gameCommand() + " < /dev/null"));
  ASSERT_TRUE(game.started());
  EXPECT_EQ(game.waitForExit(kEndBound), 1) << game.pane();
  EXPECT_TRUE(game.waitForScreen({"mossglen: standard input and standard output must be a terminal"})) << game.pane();
  EXPECT_TRUE(terminalRestored(game, settings));
  EXPECT_EQ(stamps(), untouched);
}

class UnusableTerminal : public Journey {};

TEST_F(UnusableTerminal, IsRefusedWithAMessageAndTheTerminalLeftAlone) {
  SavedCharacter hero;
  saveGame(hero);
  const FolderStamps untouched = stamps();
  const struct {
    const char* environment;
    const char* named;  // what the message must name
  } cases[] = {
      {"TERM=no-such-terminal-here", "no-such-terminal-here"},
      {"TERM=dumb", "dumb"},
      {"TERM=", "TERM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.environment);
    TerminalSettings settings;
    TmuxSession game(folder.path(), settings.around(std::string(c.environment) + " " + gameCommand()));
    ASSERT_TRUE(game.started());
    EXPECT_EQ(game.waitForExit(), 1) << game.pane();
    const std::vector<std::string> rows = game.rows();
    // One clear sentence, naming the terminal type, and nothing else drawn.
    // A message longer than a row goes on at the start of the next one.
    std::string message = rows[0];
    if (!rows[1].empty()) message = placed({{1, rows[0]}, {81, rows[1]}});
    EXPECT_EQ(message.rfind("mossglen: ", 0), 0U) << game.pane();
    EXPECT_NE(message.find(c.named), std::string::npos) << game.pane();
    std::size_t used = 0;
    for (const std::string& row : rows) used += row.empty() ? 0U : 1U;
    EXPECT_LE(used, 2U) << game.pane();
    std::cout << c.environment << ": " << message << "\n";
    EXPECT_TRUE(terminalRestored(game, settings));
  }
  EXPECT_EQ(stamps(), untouched);
}

// The lock is the folder's own: removing every other file of the folder
// while a game runs (a lock file, the commit record) lets no second game in,
// and the first saves on as before.
class OneGamePerFolder : public Journey {};

TEST_F(OneGamePerFolder, ASecondGameIsRefusedWhateverIsRemovedFromTheFolder) {
  SavedCharacter hero;
  saveGame(hero);
  TmuxSession first(folder.path(), gameCommand());
  ASSERT_TRUE(first.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(first, hero));
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name.front() == '.') std::filesystem::remove(entry.path());
  }
  folder.remove(".mossglen.lock");

  TmuxSession second(folder.path(), gameCommand());
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.waitForExit(), 1) << second.pane();
  EXPECT_TRUE(second.waitFor("another game is running in this folder")) << second.pane();

  first.type("b");
  ASSERT_NO_FATAL_FAILURE(awaitBank(first, hero));
  first.type("l");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(first, hero.name));
  ASSERT_NO_FATAL_FAILURE(quit(first));
  EXPECT_TRUE(savedAs(hero));
}

}  // namespace
}  // namespace e2e
