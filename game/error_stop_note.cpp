#include "game/error_stop_note.h"

#include <string_view>

#include "console/visible_text.h"
#include "save/game_files.h"

namespace game {

const char* const kNewGameFolderHint =
    "a new game folder starts with the PSAV.DAT and TIME.DAT installed in share/mossglen/new-game "
    "(data/ in the source tree): copy both into an empty folder and start the game there";

std::string errorStopNote(const save::FileError& error, const std::filesystem::path& folder) {
  const std::string_view message = error.what();
  if (error.file().empty() || (message != save::kFileNotFound && message != save::kInputPastEnd)) return "";
  const std::string file = console::visibleText(error.file());
  const std::string where = console::visibleText(folder.string());
  std::string note = "mossglen: ";
  if (message == save::kFileNotFound) {
    note += "the game file " + file + " is not in the folder " + where;
    if (error.file() == save::kSavedFlagFile || error.file() == save::kDateFile) note += std::string("; ") + kNewGameFolderHint;
  } else {
    note += "the game file " + file + " in the folder " + where + " ends before all its items";
  }
  return note + ".\n";
}

}  // namespace game
