// Moving a player between a game folder and the database, byte for byte: an
// export makes a new folder holding the player's files (a backup to give the
// player, or a host moving off the database); an import makes a new player
// from a folder's files. Neither ever overwrites: an existing folder or an
// existing player is refused.
//
// Offered to: the admin command mossglen-store, and the tests.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "save/pg_connection.h"

namespace save {

// Makes `folder` holding the player's game files as the database holds
// them, and returns their names. Throws StoreError when the player is not
// known or the folder exists, GameFolderError when it cannot be made.
std::vector<std::string> exportPlayer(pg::Connection& connection, const std::string& player,
                                      const std::filesystem::path& folder);

// Adds the player holding the game files of `folder`, in one transaction,
// and returns their names. The folder is taken under its lock, after a save
// that a crash cut short in it is completed (as a game's start would). Throws
// StoreError when the player exists, the folder holds no game file, a file is
// too large or not a file, or another game runs in the folder.
std::vector<std::string> importPlayer(pg::Connection& connection, const std::string& player,
                                      const std::filesystem::path& folder);

}  // namespace save
