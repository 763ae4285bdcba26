// What the game leaves behind and first contact, in a real terminal: the last
// screen stays with its colours, cell for cell, with the shell's text below
// it in the shell's own colours; the error stop's note on standard error;
// glyphs typed at a line entry are never control keys; a narrow, tall window
// shows the size message; Ctrl+Z and a stop from outside under a real shell.
#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "journey.h"
#include "process_probe.h"

namespace e2e {
namespace {

// Printed by the pane's shell right after the game, where its prompt would go.
constexpr const char* kPrompt = "prompt$";

class LastScreen : public Journey {
 protected:
  // The game, then kPrompt printed by the shell; the game's exit status is kept.
  std::string gameThenPrompt() const {
    return gameCommand() + "; status=$?; printf '" + kPrompt + "'; (exit $status)";
  }
};

// A row of the capture as text runs "[fg/bg]text", for the evidence.
std::string colourRuns(const PaneRow& row) {
  std::string runs;
  int foreground = -2;
  int background = -2;
  std::string text;
  std::size_t end = row.size();
  while (end > 0 && row[end - 1].character == ' ' && row[end - 1].background == -1) --end;
  for (std::size_t i = 0; i < end; ++i) {
    const int f = foregroundOf(row[i]);
    if (f != foreground || row[i].background != background) {
      if (!text.empty()) runs += text + "]";
      foreground = f;
      background = row[i].background;
      text.assign(1, '[');
      text.append(std::to_string(f)).append("/").append(std::to_string(background)).append("]");
    }
    text += row[i].character;
  }
  if (!text.empty()) runs += text + "]";
  return runs;
}

std::string captureText(const std::vector<PaneRow>& cells, int rows) {
  std::string text;
  for (int r = 0; r < rows; ++r)
    text.append(std::to_string(r + 1)).append(" ").append(colourRuns(cells[static_cast<std::size_t>(r)])).append("\n");
  return text;
}

// The cells of rows `first` to `last` are the same in both captures, colours
// (the terminal's own, -1 for its default) included.
::testing::AssertionResult sameCells(const std::vector<PaneRow>& got, const std::vector<PaneRow>& want, int first, int last) {
  for (int r = first; r <= last; ++r) {
    for (int c = 1; c <= 80; ++c) {
      const PaneCell& a = got[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
      const PaneCell& b = want[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)];
      if (a.character != b.character || a.background != b.background || a.bold != b.bold ||
          (a.character != ' ' && a.foreground != b.foreground)) {
        return ::testing::AssertionFailure() << "row " << r << " column " << c << " shows '" << a.character << "' "
                                             << a.foreground << "/" << a.background << ", not '" << b.character << "' "
                                             << b.foreground << "/" << b.background;
      }
    }
  }
  return ::testing::AssertionSuccess();
}

// The shell's text stands at column 1 of `row` in the terminal's default colours.
::testing::AssertionResult promptAt(const std::vector<PaneRow>& cells, int row) {
  const PaneRow& line = cells[static_cast<std::size_t>(row - 1)];
  for (std::size_t i = 0; i < std::string(kPrompt).size(); ++i) {
    if (line[i].character != kPrompt[i] || line[i].foreground != -1 || line[i].background != -1 || line[i].bold) {
      return ::testing::AssertionFailure() << "row " << row << " column " << i + 1 << " is '" << line[i].character << "' "
                                           << line[i].foreground << "/" << line[i].background << (line[i].bold ? " bold" : "");
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(LastScreen, AfterAQuitTheFarewellStaysInItsColours) {
  SavedCharacter hero;
  saveGame(hero);
  TmuxSession game(folder.path(), gameThenPrompt());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  std::string square;
  for (const std::string& row : game.rows()) square += row + "\n";
  showEvidence("The town square", square);
  game.type("q");
  // The farewell stands alone for a second before the last line comes.
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) { return oneOf(kFarewells, from(rows, 1, 3)); }))
      << game.pane();
  const std::vector<PaneRow> before = game.cells();
  ASSERT_EQ(game.waitForExit(), 0) << game.pane();
  ASSERT_TRUE(shows(game, kPrompt));
  const std::vector<PaneRow> after = game.cells();
  // Rows 1 to 4 as they were; row 5 gained the last line, in white; the
  // cursor went to row 6, where the shell's text is in its own colours.
  EXPECT_TRUE(withPane(sameCells(after, before, 1, 4), game));
  EXPECT_TRUE(inColour(after, 1, 3, 80, 2));
  EXPECT_TRUE(inColour(after, 5, 5, 37, 15));
  EXPECT_EQ(from(game.rows(), 5, 5), "RETURNING TO THE MUNDANE WORLD...");
  for (int r = 1; r <= 5; ++r) EXPECT_TRUE(onBackground(after, r, 1, 80, 0)) << r;
  EXPECT_EQ(after[0][10].background, 0);  // black as the game set it, not the terminal's default
  EXPECT_TRUE(withPane(promptAt(after, 6), game));
  EXPECT_EQ(game.paneFormat("#{cursor_flag} #{alternate_on}"), "1 0");
  showEvidence("The farewell during the game (rows 1-6)", captureText(before, 6));
  showEvidence("The screen after the quit (rows 1-6)", captureText(after, 6));
}

TEST_F(LastScreen, AfterTheErrorStopItsScreenStaysAndANoteNamesTheFileAndFolder) {
  // An empty folder, as a new user may start the game in.
  folder.remove("PSAV.DAT");
  folder.remove("TIME.DAT");
  TmuxSession game(folder.path(), gameThenPrompt());
  ASSERT_TRUE(game.started());
  ASSERT_TRUE(shows(game, "Hit any key to return to system"));
  const std::vector<PaneRow> before = game.cells();
  const std::vector<std::string> beforeRows = game.rows();
  EXPECT_EQ(from(beforeRows, 2, 1), "File not found in module MAIN     at address 1B3C:0030");
  EXPECT_EQ(pressUntilEnded(game), 1) << game.pane();
  ASSERT_TRUE(shows(game, kPrompt));
  const std::vector<PaneRow> after = game.cells();
  const std::vector<std::string> rows = game.rows();
  EXPECT_TRUE(withPane(sameCells(after, before, 1, 4), game));
  // Below the stop's last row: the note, in the shell's colours, then the shell.
  const std::string note = "mossglen: the game file PSAV.DAT is not in the folder " + folder.path().string() +
                           "; to start a new game folder, run mossglen --default-folder (or mossglen --folder=DIR), "
                           "which makes one holding a new game.";
  std::string shown;
  int row = 5;
  for (; row <= 25 && shown.size() < note.size(); ++row) {
    std::string line = rows[static_cast<std::size_t>(row - 1)];
    shown += line.append(80 - line.size(), ' ');  // a blank that ended a row was trimmed
  }
  EXPECT_EQ(shown.substr(0, note.size()), note) << game.pane();
  EXPECT_EQ(after[4][0].foreground, -1);
  EXPECT_EQ(after[4][0].background, -1);
  EXPECT_EQ(rows[static_cast<std::size_t>(row - 1)], kPrompt) << game.pane();
  showEvidence("The error stop in an empty folder, before the key (rows 1-5)", captureText(before, 5));
  showEvidence("The error stop after the key (rows 1-8)", captureText(after, 8));
}

TEST_F(LastScreen, GlyphsTypedAtTheNameEntryAreNeverControlKeys) {
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(toNameEntry(game));
  // ◘ is byte 08 (Backspace), ← 1B (Esc), ♪ 0D (Enter), ⌂ 7F (DEL), ☺ 01:
  // none erases, clears or ends the name, and none is taken into it.
  game.type("Bo");
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) { return from(rows, 10, 42) == "Bo"; })) << game.pane();
  game.type("\u25d8\u2190\u266a\u2302\u263a");
  game.type("b");
  ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) { return from(rows, 10, 42) == "Bob"; }))
      << game.pane();
  game.press("Enter");
  ASSERT_TRUE(shows(game, "Bob? Are you sure?"));
}

TEST_F(LastScreen, NarrowTallWindowsShowTheSizeMessageAndTheGameComesBack) {
  SavedCharacter hero;
  saveGame(hero);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  const std::vector<std::string> square = game.rows();
  const int pid = game.programPid(programName());
  ASSERT_GT(pid, 0);
  const int sizes[][2] = {{6, 40}, {7, 40}, {1, 26}, {5, 30}};  // columns x rows
  for (const auto& size : sizes) {
    game.resize(size[0], size[1]);
    ASSERT_TRUE(game.waitUntil([&](const std::vector<std::string>& rows) {
      return size[0] >= 3 ? rows[0] == "The" : rows[0] == "T" && rows[1] == "h";
    })) << size[0] << "x" << size[1] << "\n" << game.pane();
    EXPECT_EQ(::kill(pid, 0), 0) << "the game ended in a window of " << size[0] << "x" << size[1];
  }
  game.resize(80, 25);
  ASSERT_TRUE(game.waitForScreen(square)) << "after growing back";
  ASSERT_NO_FATAL_FAILURE(quit(game));
}

// Under an interactive shell: Ctrl+Z stops the game with SIGTSTP, the stop
// a shell expects, and fg draws it again; after a SIGSTOP from outside and
// fg the game is drawn again and its keys act at once, unechoed.
TEST_F(LastScreen, UnderAShellCtrlZStopsNormallyAndFgGoesOnAfterAnyStop) {
  TmuxSession shell(folder.path(), "PS1='shell$ ' bash --norc --noprofile -i");
  ASSERT_TRUE(shell.started());
  ASSERT_TRUE(shows(shell, "shell$"));
  shell.type(gameCommand());
  shell.press("Enter");
  ASSERT_TRUE(shows(shell, "Press a key, bub"));
  shell.press("C-z");
  ASSERT_TRUE(shows(shell, "Stopped"));
  // The shell's status for a job that stopped is 128 + the signal that stopped it.
  shell.type("echo stopped by $?");
  shell.press("Enter");
  ASSERT_TRUE(shows(shell, "stopped by " + std::to_string(128 + SIGTSTP)));
  const std::string stopped = shell.pane();
  shell.type("fg");
  shell.press("Enter");
  ASSERT_TRUE(shell.waitUntil([](const std::vector<std::string>& rows) {
    return rows[0].empty() && rows[9].find("Ya wanna play?") != std::string::npos;
  })) << shell.pane();
  shell.type("y");
  ASSERT_TRUE(shows(shell, "What's your name bub?"));

  // The game is the child of bash, the child of the pane's own shell.
  const pid_t bash = childNamed(static_cast<pid_t>(std::stoi(shell.paneFormat("#{pane_pid}"))), "bash");
  ASSERT_GT(bash, 0) << shell.pane();
  const pid_t pid = childNamed(bash, programName());
  ASSERT_GT(pid, 0) << shell.pane();
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  ASSERT_TRUE(shows(shell, "Stopped"));
  shell.type("echo stopped by $?");
  shell.press("Enter");
  ASSERT_TRUE(shows(shell, "stopped by " + std::to_string(128 + SIGSTOP)));
  shell.type("fg");
  shell.press("Enter");
  ASSERT_TRUE(shell.waitUntil([](const std::vector<std::string>& rows) {
    return rows[0].empty() && from(rows, 10, 20) == "What's your name bub?";
  })) << shell.pane();
  // In the shell's modes "Bob" would wait for Enter and echo where the
  // cursor is; in the game's it is typed into the field at once.
  shell.type("Bob");
  ASSERT_TRUE(shell.waitUntil([](const std::vector<std::string>& rows) { return from(rows, 10, 42) == "Bob"; }))
      << shell.pane();
  shell.press("Enter");
  ASSERT_TRUE(shows(shell, "Bob? Are you sure?"));
  showEvidence("The pane while the game is stopped by Ctrl+Z", stopped);
}

}  // namespace
}  // namespace e2e
