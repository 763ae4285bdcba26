/*
 * Copies a player's game files from the database to a new folder, or from a folder into the
 * database as a new player. Both directions gather the files in memory first, so an export touches
 * the disk only after its query has succeeded, and an import begins its transaction only after the
 * folder has been read. The same list of names filters both. Failures while reading the files or
 * within the transaction come out as StoreError, naming the player or carrying the file system's
 * reason.
 */
#include "save/store_moves.h"

#include <algorithm>
#include <optional>
#include <system_error>

#include "console/common/visible_text.h"
#include "save/database_store.h"
#include "save/folder_lock.h"
#include "save/game_files.h"
#include "save/game_folder.h"

namespace save {

namespace {

// The files that move: the game's four, and nothing else a row or a folder
// may hold.
constexpr const char* kGameFiles[] = {kPlayerFile, kStatsFile, kSavedFlagFile, kDateFile};

// Compares by content, since the name is a string_view. Rows under other names are left out of an
// export without an error.
bool isGameFile(std::string_view name) {
  return std::find(std::begin(kGameFiles), std::end(kGameFiles), name) != std::end(kGameFiles);
}

std::string shown(const std::filesystem::path& folder) { return "'" + console::visibleText(folder.native()) + "'"; }

std::vector<std::string> namesOf(const std::vector<FileWrite>& files) {
  std::vector<std::string> names;
  for (const FileWrite& file : files) names.push_back(file.name);
  return names;
}

}  // namespace

std::vector<std::string> exportPlayer(pg::Connection& connection, const std::string& player,
                                      const std::filesystem::path& folder) {
  checkSchema(connection);
  const std::optional<int> id = findPlayer(connection, player, false);
  if (!id) throw StoreError("there is no player named " + player);
  std::error_code error;
  // symlink_status does not follow links, so a dangling link at this path also counts as taken.
  // This early look spares the query; makeFolderHolding reports a folder that appears in between.
  if (std::filesystem::symlink_status(folder, error).type() != std::filesystem::file_type::not_found)
    throw StoreError("the folder " + shown(folder) + " exists already; name a new one");
  std::vector<FileWrite> files;
  try {
    // One statement: the files of one moment, whatever a game saves meanwhile.
    const pg::Result rows = connection.exec("SELECT name, bytes FROM mossglen_files WHERE player = $1 ORDER BY name",
                                            {pg::Param::text(std::to_string(*id))}, pg::Columns::Binary);
    for (int row = 0; row < rows.rows(); ++row) {
      const std::string_view name = rows.value(row, 0);
      // The values are views into the result, which is freed at the end of this try block, so both
      // are copied.
      if (isGameFile(name)) files.push_back({std::string(name), std::string(rows.value(row, 1))});
    }
  } catch (const pg::Error& failure) {
    throw StoreError("cannot read the files of " + player + ": " + failure.what());
  }
  if (!makeFolderHolding(folder, files))
    throw StoreError("the folder " + shown(folder) + " exists already; name a new one");
  return namesOf(files);
}

std::vector<std::string> importPlayer(pg::Connection& connection, const std::string& player,
                                      const std::filesystem::path& folder) {
  checkPlayerName(player);
  checkSchema(connection);
  // Declared outside the try block so that the lock is held until the function returns, past the
  // COMMIT.
  std::optional<FolderLock> lock;
  try {
    if (auto acquired = FolderLock::acquire(folder)) lock.emplace(std::move(*acquired));
  } catch (const std::system_error& failure) {
    throw StoreError(console::visibleText(failure.what()));
  }
  if (!lock) throw StoreError("a game is running in the folder " + shown(folder) + "; finish it first");
  std::vector<FileWrite> files;
  try {
    FolderStore store(folder);
    // Must come before the reads, which could otherwise take files from a half-finished save.
    store.recover();
    for (const char* name : kGameFiles) {
      std::optional<FileContents> contents = store.read(name);
      // A missing file is no error: a folder with two of the four files imports those two.
      if (!contents) continue;
      if (contents->cut) throw StoreError(std::string(name) + " in " + shown(folder) + " is too large to be a game file");
      files.push_back({name, std::move(contents->bytes)});
    }
  } catch (const FileSystemFailure& failure) {
    throw StoreError(console::visibleText(failure.what()));
  }
  if (files.empty()) throw StoreError("the folder " + shown(folder) + " holds no game file");
  try {
    connection.exec("BEGIN");
    // A taken name gives zero rows instead of an error, so it can be told apart from a failed
    // statement. A new name gives one row with the id its files are stored under.
    const pg::Result added = connection.exec(
        "INSERT INTO mossglen_players (name) VALUES ($1) ON CONFLICT (name) DO NOTHING RETURNING id",
        {pg::Param::text(player)});
    if (added.rows() == 0) {
      connection.exec("ROLLBACK");
      throw StoreError("there is already a player named " + player);
    }
    const std::string id(added.value(0, 0));
    for (const FileWrite& file : files) {
      connection.exec("INSERT INTO mossglen_files (player, name, bytes) VALUES ($1, $2, $3)",
                      {pg::Param::text(id), pg::Param::text(file.name), pg::Param::bytes(file.bytes)});
    }
    connection.exec("COMMIT");
  } catch (const pg::Error& failure) {
    // The connection belongs to the caller, so it must not be left inside a failed transaction.
    try {
      connection.exec("ROLLBACK");
    } catch (const pg::Error&) {
      // The connection is gone, and the transaction with it.
    }
    throw StoreError("cannot import " + player + ": " + failure.what());
  }
  return namesOf(files);
}

}  // namespace save
