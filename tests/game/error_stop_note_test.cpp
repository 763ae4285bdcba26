// The note on standard error after the error stop: only when the stop's
// message names no file, naming the file and the folder, with how to start
// a new game folder when PSAV.DAT or TIME.DAT is missing.
#include "game/error_stop_note.h"

#include <gtest/gtest.h>

#include <string>

#include "save/game_files.h"

namespace game {
namespace {

TEST(ErrorStopNote, NamesTheFileAndFolderWhenTheStopDoesNot) {
  const std::string hint = std::string("; ") + kNewGameFolderHint + ".\n";
  struct Case {
    const char* message;
    const char* file;
    std::string note;
  };
  const Case cases[] = {
      {save::kFileNotFound, "PSAV.DAT", "mossglen: the game file PSAV.DAT is not in the folder /home/u/game" + hint},
      {save::kFileNotFound, "TIME.DAT", "mossglen: the game file TIME.DAT is not in the folder /home/u/game" + hint},
      {save::kFileNotFound, "PLAYER.DAT", "mossglen: the game file PLAYER.DAT is not in the folder /home/u/game.\n"},
      {save::kInputPastEnd, "statz.dat",
       "mossglen: the game file statz.dat in the folder /home/u/game ends before all its items.\n"},
      // The stop's own message names the file already.
      {"Bad number in PLAYER.DAT", "PLAYER.DAT", ""},
      {"Cannot replace statz.dat: Is a directory", "statz.dat", ""},
      // A file nobody named.
      {save::kFileNotFound, "", ""},
  };
  for (const Case& c : cases) {
    const save::FileError error(c.message, console::ErrorPlace{0x1B3C, 0x30}, c.file);
    EXPECT_EQ(errorStopNote(error, "/home/u/game"), c.note) << c.message << " " << c.file;
  }
}

TEST(ErrorStopNote, ControlBytesOfTheFolderAreShownAsEscapes) {
  const save::FileError error(save::kFileNotFound, console::ErrorPlace{0x1B3C, 0x40}, "TIME.DAT");
  const std::string note = errorStopNote(error, "/tmp/x\x1b]0;PWN\x07y");
  EXPECT_NE(note.find("/tmp/x\\e]0;PWN\\ay"), std::string::npos) << note;
  EXPECT_EQ(note.find('\x1b'), std::string::npos);
  EXPECT_EQ(note.find('\x07'), std::string::npos);
}

}  // namespace
}  // namespace game
