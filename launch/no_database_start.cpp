// A build without libpq: games live in folders only.
#include "launch/database_start.h"

namespace launch {

std::unique_ptr<save::FileStore> openGameDatabase(const std::string&, const std::string&, std::string& problem) {
  problem = "this build of the game keeps games in folders only (it was built without libpq)";
  return nullptr;
}

std::string databaseStopNote(const save::FileError&, const std::string&) { return ""; }

}  // namespace launch
