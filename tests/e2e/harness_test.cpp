// The end-to-end harness checked on its own, with a small shell program in
// place of the game.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "process_probe.h"
#include "saved_game.h"
#include "terminal_settings.h"
#include "tmux_session.h"

namespace e2e {
namespace {

// Each capture is parsed on its own and a single cell of it is compared. The cases pin how colour
// codes become palette numbers: 32 gives 2, 92 gives 10, 104 gives background 12, and the long
// form 38;5;13 gives 13. Bold stays apart from the colour, so 1;32 is colour 2 with bold set and
// not colour 10.
TEST(ColouredCapture, ReadsTheColoursOfEachCell) {
  const struct {
    const char* captured;
    // Counted from 1, as a terminal does; the lookup below takes 1 off, so row 2, column 1 is
    // rows[1][0].
    int row, column;
    char character;
    // -1 stands for the terminal's default colour, which codes 0, 39 and 49 bring back.
    int foreground, background;
    bool bold;
  } cases[] = {
      {"ab", 1, 2, 'b', -1, -1, false},
      {"\x1b[1m\x1b[32mG", 1, 1, 'G', 2, -1, true},
      {"\x1b[1;32mG\x1b[0mx", 1, 2, 'x', -1, -1, false},
      {"\x1b[92mL", 1, 1, 'L', 10, -1, false},
      {"\x1b[38;5;13mK", 1, 1, 'K', 13, -1, false},
      {"\x1b[44m T", 1, 2, 'T', -1, 4, false},
      {"\x1b[104mT", 1, 1, 'T', -1, 12, false},
      {"\x1b[48;5;9m\x1b[39mT", 1, 1, 'T', -1, 9, false},
      {"\x1b[31mr\x1b[39;49m d", 1, 3, 'd', -1, -1, false},
      {"one\n\x1b[35mtwo", 2, 1, 't', 5, -1, false},
      {"\x1b[33mno reset\nnext", 2, 1, 'n', 3, -1, false},  // colours go on across rows
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.captured);
    const auto rows = parseColouredCapture(c.captured);
    // The parser fills up to 25 rows even for a capture of one line. This has to be an ASSERT,
    // because the next line indexes by row.
    ASSERT_EQ(rows.size(), 25U);
    const PaneCell& cell = rows[static_cast<std::size_t>(c.row - 1)][static_cast<std::size_t>(c.column - 1)];
    EXPECT_EQ(cell.character, c.character);
    EXPECT_EQ(cell.foreground, c.foreground);
    EXPECT_EQ(cell.background, c.background);
    EXPECT_EQ(cell.bold, c.bold);
  }
}

TEST(ShellQuote, SurvivesTheShell) {
  for (const char* text : {"plain", "two words", "it's", "\"quoted\"", "$HOME `x` \\ ;|&"}) {
    // printf %s adds no newline and leaves backslashes in its argument alone, so the output must
    // equal the text byte for byte. A slip in the quoting would expand $HOME, run x or end the
    // string at the apostrophe.
    const CommandResult echoed = runCommand("printf %s " + shellQuote(text));
    EXPECT_EQ(echoed.output, text);
  }
}

class TmuxHarness : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so the tests below can start a session
    // without asking again.
    if (!tmuxAvailable()) GTEST_SKIP() << "tmux is not installed";
  }
  PlayFolder folder;
};

TEST_F(TmuxHarness, RunsAProgramInItsFolderAndReadsItsScreenAndKeys) {
  // Shows the folder's PSAV.DAT, a coloured word, then echoes one typed line
  // and ends with status 7.
  const std::string program = "/bin/sh -c " + shellQuote(
                                                  "stty -echo; printf 'flag=%s\\n' \"$(cat PSAV.DAT | tr -d '\\r')\"; "
                                                  "printf '\\033[1;32mgreen\\033[0m\\n'; read line; "
                                                  "printf 'got [%s]\\n' \"$line\"; exit 7");
  // The program opens PSAV.DAT by its bare name, which works only if the session starts it inside
  // the folder. The tr drops the carriage return that would otherwise stay at the end of the
  // flag's line.
  TmuxSession session(folder.path(), program);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.waitFor("green")) << session.pane();
  EXPECT_EQ(session.rows()[0], "flag=0");
  const PaneCell green = session.cells()[1][0];
  EXPECT_EQ(green.character, 'g');
  EXPECT_EQ(green.foreground, 2);
  EXPECT_TRUE(green.bold);

  // The space, semicolon and quotes would be syntax to a shell, so they show that type sends text
  // literally, while press takes the name of a key. As echo is off, the typed line leaves no trace
  // and the answer lands on row 3, rows()[2].
  session.type("a b;'c'");
  session.press("Enter");
  ASSERT_TRUE(session.waitFor("got [")) << session.pane();
  EXPECT_EQ(session.rows()[2], "got [a b;'c']") << session.pane();
  // 7 can be mistaken neither for a plain success nor for the -1 of a wait that ran out.
  EXPECT_EQ(session.waitForExit(), 7);
  // The last screen stays readable after the end.
  EXPECT_EQ(session.rows()[2], "got [a b;'c']");
  EXPECT_EQ(session.rows().size(), 25U);
}

TEST_F(TmuxHarness, GivesUpWaitingAfterItsTimeBound) {
  TmuxSession session(folder.path(), "/bin/sh -c 'echo ready; sleep 30'");
  ASSERT_TRUE(session.waitFor("ready")) << session.pane();
  EXPECT_FALSE(session.waitFor("never shown", std::chrono::milliseconds(200)));
  // The sleep far outlasts both bounds, so it is the bound that ends the wait.
  // Journey::pressUntilEnded relies on this -1 to go on trying.
  EXPECT_EQ(session.waitForExit(std::chrono::milliseconds(200)), -1);
}

TEST_F(TmuxHarness, TellsATerminalLeftChangedFromOneLeftAlone) {
  const struct {
    const char* command;
    bool restored;
  } cases[] = {
      {"true", true},
      {"stty -echo", false},                  // the settings
      {"printf '\\033[?25l'", false},         // the cursor hidden
      {"printf '\\033[?1049h'", false},       // the alternate screen
      {"printf '\\033[?1049h\\033[?25l\\033[?25h\\033[?1049l'", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.command);
    TerminalSettings settings;
    TmuxSession session(folder.path(), settings.around(c.command));
    ASSERT_TRUE(session.started());
    // The comparison needs the final state of the terminal, so the command must have ended first.
    ASSERT_EQ(session.waitForExit(), 0);
    EXPECT_EQ(static_cast<bool>(terminalRestored(session, settings)), c.restored);
    // Without a record from before the command, a verdict of "restored" would mean nothing.
    EXPECT_FALSE(settings.before().empty());
  }
}

TEST(ProcessProbe, SeesABusyProcessUseTimeAndASleepingOneNot) {
  // fork copies unwritten stdio buffers into the child; emptied first, they cannot be printed
  // twice.
  std::fflush(nullptr);
  const pid_t busy = fork();
  ASSERT_GE(busy, 0);
  if (busy == 0) {
    execlp("sh", "sh", "-c", "while :; do :; done", static_cast<char*>(nullptr));
    // Reached only if execlp fails. _exit ends the child at once, so it neither goes on with the
    // tests nor runs the parent's exit handlers.
    _exit(127);
  }
  const pid_t sleeping = fork();
  ASSERT_GE(sleeping, 0);
  if (sleeping == 0) {
    execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  // The busy one piles up ticks however slow the machine; wait for a few.
  const auto until = std::chrono::steady_clock::now() + kScreenWait;
  long long busyTicks = 0;
  // Ends at five ticks or at the deadline, and the check after the loop tells which. At 100 ticks
  // a second, five are 50 ms of processor time.
  while (busyTicks < 5 && std::chrono::steady_clock::now() < until) {
    const auto sample = sampleProcess(busy);
    ASSERT_TRUE(sample);
    busyTicks = sample->cpuTicks;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_GE(busyTicks, 5);
  EXPECT_TRUE(processRuns(busy));

  // Until its exec the child still bears the test program's name, so the search is repeated,
  // within what is left of the same deadline.
  pid_t found = -1;
  while (found < 0 && std::chrono::steady_clock::now() < until) found = childNamed(getpid(), "sleep");
  EXPECT_EQ(found, sleeping);
  const auto asleep = sampleProcess(sleeping);
  ASSERT_TRUE(asleep);
  EXPECT_EQ(asleep->state, 'S');
  EXPECT_EQ(waitForEnd(sleeping, std::chrono::milliseconds(100)).ended, false);

  for (const pid_t pid : {busy, sleeping}) {
    ::kill(pid, SIGKILL);
    // Ended but not yet reaped counts as ended.
    EXPECT_TRUE(waitForEnd(pid, kScreenWait).ended);
    // Reaping comes after waitForEnd, which is meant to see the zombie. Once reaped, the process
    // is gone and processRuns must say so.
    waitpid(pid, nullptr, 0);
    EXPECT_FALSE(processRuns(pid));
  }
}

// The journeys' own writer of the save files gives the example files for
// the example character.
TEST(SavedCharacter, TheExampleIsTheWandererOfTheExampleFiles) {
  // A default SavedCharacter is this example. Its text fields keep a leading space inside the
  // quotes, which statsRows counts on when it sets them right after a colon.
  const SavedCharacter wanderer;
  EXPECT_EQ(wanderer.playerFile(), "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10,0\r\n");
  EXPECT_EQ(wanderer.statsFile(), "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n");
}

}  // namespace
}  // namespace e2e
