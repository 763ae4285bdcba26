/*
 * Words a note for the two file failures whose messages name no file, and returns an empty text
 * for the others.
 */
#include "game/error_stop_note.h"

#include <string_view>

#include "console/common/visible_text.h"
#include "save/game_files.h"

namespace game {

const char* const kNewGameFolderHint =
    "to start a new game folder, run mossglen --default-folder (or mossglen --folder=DIR), "
    "which makes one holding a new game";

std::string errorStopNote(const save::FileError& error, const std::filesystem::path& folder) {
  const std::string_view message = error.what();
  if (error.file().empty() || (message != save::kFileNotFound && message != save::kInputPastEnd)) return "";
  // Made visible for display only; the comparisons with the known file names below use the raw
  // name.
  const std::string file = console::visibleText(error.file());
  const std::string where = console::visibleText(folder.string());
  std::string note = "mossglen: ";
  if (message == save::kFileNotFound) {
    note += "the game file " + file + " is not in the folder " + where;
    // Only these two files bring the hint; another missing file gets just its name and folder.
    if (error.file() == save::kSavedFlagFile || error.file() == save::kDateFile) note += std::string("; ") + kNewGameFolderHint;
  } else {
    note += "the game file " + file + " in the folder " + where + " ends before all its items";
  }
  return note + ".\n";
}

}  // namespace game
