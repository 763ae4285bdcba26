/*
 * Finds the programs the benchmarks run and prepares the game folders they start in; a game chosen
 * with useGameProgram takes precedence over the one built in, so it must be set before gameProgram
 * is asked.
 */
#include "programs.h"

#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "console/model/clock.h"
#include "game_folder.h"
#include "save/file_io.h"
#include "save/game_files.h"

namespace bench {

namespace {
std::optional<std::filesystem::path> chosenGame;
}  // namespace

void useGameProgram(const std::filesystem::path& program) { chosenGame = program; }

std::optional<std::filesystem::path> gameProgram() {
  if (chosenGame) return chosenGame;
#ifdef GAME_PROGRAM
  return std::filesystem::path(GAME_PROGRAM);
#else
  return std::nullopt;
#endif
}

std::filesystem::path referenceProgram() { return REFERENCE_PROGRAM; }

// Looks through the folders of PATH in order and returns the first match that may be executed. An
// unset PATH falls back to /usr/bin and /bin; an empty entry gives the bare name, which means the
// current folder.
std::optional<std::filesystem::path> tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

void prepareSavedToday(const std::filesystem::path& folder) {
  console::SystemClock clock;
  prepareSavedGame(folder, clock.dateText());
}

void prepareNewGame(const std::filesystem::path& folder) {
  save::replaceFile(folder / save::kSavedFlagFile, save::savedFlagFileBytes(0));
  save::GameFiles(folder).writeLastPlayDate("01-01-2025");
}

}  // namespace bench
