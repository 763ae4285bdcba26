// The start of a game kept in the game database (--store, --player): the
// store opened with the player's lock held, or the one line that says why
// it cannot be.
//
// Offered to: main. A build without libpq has the same calls, which say that
// it keeps games in folders only.
#pragma once

#include <memory>
#include <string>

#include "save/file_error.h"
#include "save/file_store.h"

namespace launch {

// The player's store, or nothing with `problem` set (one line, no
// "mossglen: " before it): the server cannot be reached, the schema is
// missing or unknown, another game of the player is running, the name or
// the connection string is refused, or a password waits in PGPASSWORD.
std::unique_ptr<save::FileStore> openGameDatabase(const std::string& conninfo, const std::string& player,
                                                  std::string& problem);

// The line said on standard error after an error stop whose message names
// no file: which file of which player, or "" (as the folder's note).
std::string databaseStopNote(const save::FileError& error, const std::string& player);

}  // namespace launch
