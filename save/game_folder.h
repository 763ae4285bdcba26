// The folder a game plays in when the command line names one: found, made
// with a new game in it when it does not exist yet, and entered.
//
// Offered to: main, before anything else touches a file (the folder lock and
// the save files then work in the current folder as they always do).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "save/file_store.h"

namespace save {

// A new game: PSAV.DAT holding 0 (no character yet) and TIME.DAT holding a
// date long past. The same bytes as the pair shipped in data/.
inline constexpr std::string_view kNewGameFlag = "0\r\n";
inline constexpr std::string_view kNewGameDate = "\"01-01-1980\"\r\n";

// A game folder that cannot be found, made or entered. The message names the
// folder (control bytes shown as escapes) and the reason.
class GameFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The player's own game folder: $XDG_DATA_HOME/mossglen, or
// $HOME/.local/share/mossglen when XDG_DATA_HOME is unset, empty or not an
// absolute path. Throws GameFolderError when HOME is needed and unset or
// empty. The arguments are the two variables' values (null when unset).
std::filesystem::path defaultGameFolder(const char* xdgDataHome, const char* home);

// Makes `folder` the current folder. A folder that does not exist yet is made
// first, with any missing parents (mode 0700), holding the new game: it is
// filled in beside its place and renamed into it, so that no start ever sees
// it half made. An existing folder is entered as it is and never changed.
// Throws GameFolderError when the folder cannot be used.
void enterGameFolder(const std::filesystem::path& folder);

// Makes `folder`, with any missing parents (mode 0700), holding `files`: it
// is filled in beside its place and renamed into it, so that no one ever sees
// it half made. False, with nothing made, when something has the name
// already. Throws GameFolderError when it cannot be made.
bool makeFolderHolding(const std::filesystem::path& folder, const std::vector<FileWrite>& files);

}  // namespace save
