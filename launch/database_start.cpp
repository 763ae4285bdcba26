/*
 * Opens a player's store in the game database, handing a StoreError back as text in problem with a
 * null result, and words the note for a game that a file error stopped. Both results are meant for
 * standard error, but only the note carries its own program prefix and line end.
 */
#include "launch/database_start.h"

#include <cstdlib>

#include "save/database_store.h"

namespace launch {

std::unique_ptr<save::FileStore> openGameDatabase(const std::string& conninfo, const std::string& player,
                                                  std::string& problem) {
  // libpq would take it; a password in the environment is one every process
  // of the session can read.
  if (std::getenv("PGPASSWORD") != nullptr) {
    // Presence alone counts, so even an empty variable is refused, before any connection is tried.
    problem = "PGPASSWORD is set: keep the password in ~/.pgpass or a service file instead";
    return nullptr;
  }
  try {
    return save::DatabaseStore::open(conninfo, player);
  } catch (const save::StoreError& error) {
    problem = error.what();
    return nullptr;
  }
}

std::string databaseStopNote(const save::FileError& error, const std::string& player) {
  const std::string_view message = error.what();
  if (error.file().empty()) return "";
  if (message == save::kFileNotFound)
    return "mossglen: the game file " + error.file() + " of " + player + " is not in the game database.\n";
  if (message == save::kInputPastEnd)
    return "mossglen: the game file " + error.file() + " of " + player +
           " in the game database ends before all its items.\n";
  return "";
}

}  // namespace launch
