#include "save/host_players.h"

#include "save/database_store.h"

namespace save {

namespace {

// The table and what it keys on, for each kind. Names of our own tables
// only: never a value.
struct KindTable {
  const char* add;
  const char* remove;
  const char* list;
  const char* find;
};

const KindTable& tableOf(PlayerKind kind) {
  static const KindTable ssh{
      "INSERT INTO mossglen_ssh_keys (player, key_type, key_blob) VALUES ($1, $2, $3)",
      "DELETE FROM mossglen_ssh_keys WHERE player = (SELECT id FROM mossglen_players WHERE name = $1)",
      "SELECT p.name, k.key_type, k.key_blob,"
      " coalesce(to_char((SELECT max(changed) FROM mossglen_files f WHERE f.player = p.id) AT TIME ZONE 'UTC',"
      " 'YYYY-MM-DD HH24:MI'), 'never')"
      " FROM mossglen_ssh_keys k JOIN mossglen_players p ON p.id = k.player ORDER BY p.name",
      "SELECT p.name FROM mossglen_ssh_keys k JOIN mossglen_players p ON p.id = k.player"
      " WHERE k.key_type = $1 AND k.key_blob = $2"};
  static const KindTable web{
      "INSERT INTO mossglen_web_players (player, token_hash) SELECT $1, $3 WHERE $2::text = ''",
      "DELETE FROM mossglen_web_players WHERE player = (SELECT id FROM mossglen_players WHERE name = $1)",
      "SELECT p.name, '', w.token_hash,"
      " coalesce(to_char((SELECT max(changed) FROM mossglen_files f WHERE f.player = p.id) AT TIME ZONE 'UTC',"
      " 'YYYY-MM-DD HH24:MI'), 'never')"
      " FROM mossglen_web_players w JOIN mossglen_players p ON p.id = w.player ORDER BY p.name",
      "SELECT p.name FROM mossglen_web_players w JOIN mossglen_players p ON p.id = w.player"
      " WHERE $1 = '' AND w.token_hash = $2"};
  return kind == PlayerKind::Ssh ? ssh : web;
}

[[noreturn]] void failed(const std::string& what, const pg::Error& error) {
  throw StoreError(what + ": " + error.what());
}

}  // namespace

void addHostPlayer(pg::Connection& connection, PlayerKind kind, const std::string& name, const std::string& type,
                   const std::string& blob) {
  checkPlayerName(name);
  const KindTable& table = tableOf(kind);
  try {
    connection.exec("BEGIN");
    const int id = *findPlayer(connection, name, true);
    const std::string owner = findHostPlayer(connection, kind, type, blob).value_or("");
    if (!owner.empty()) {
      connection.exec("ROLLBACK");
      throw StoreError(kind == PlayerKind::Ssh ? "this key is already the key of the player " + owner
                                               : "this token is already the token of the player " + owner);
    }
    const pg::Result has = connection.exec(
        kind == PlayerKind::Ssh ? "SELECT 1 FROM mossglen_ssh_keys WHERE player = $1"
                                : "SELECT 1 FROM mossglen_web_players WHERE player = $1",
        {pg::Param::text(std::to_string(id))});
    if (has.rows() > 0) {
      connection.exec("ROLLBACK");
      throw StoreError("there is already a player named " + name);
    }
    connection.exec(table.add, {pg::Param::text(std::to_string(id)), pg::Param::text(type), pg::Param::text(blob)});
    connection.exec("COMMIT");
  } catch (const pg::Error& error) {
    failed("cannot add the player " + name, error);
  }
}

bool removeHostPlayer(pg::Connection& connection, PlayerKind kind, const std::string& name) {
  checkPlayerName(name);
  try {
    return connection.exec((std::string(tableOf(kind).remove) + " RETURNING 1").c_str(), {pg::Param::text(name)})
               .rows() > 0;
  } catch (const pg::Error& error) {
    failed("cannot remove the player " + name, error);
  }
}

std::vector<PlayerEntry> hostPlayers(pg::Connection& connection, PlayerKind kind) {
  try {
    const pg::Result rows = connection.exec(tableOf(kind).list);
    std::vector<PlayerEntry> players;
    for (int row = 0; row < rows.rows(); ++row) {
      players.push_back({std::string(rows.value(row, 0)), std::string(rows.value(row, 1)),
                         std::string(rows.value(row, 2)), std::string(rows.value(row, 3))});
    }
    return players;
  } catch (const pg::Error& error) {
    failed("cannot list the players", error);
  }
}

std::optional<std::string> findHostPlayer(pg::Connection& connection, PlayerKind kind, const std::string& type,
                                          const std::string& blob) {
  try {
    const pg::Result found = connection.exec(tableOf(kind).find, {pg::Param::text(type), pg::Param::text(blob)});
    if (found.rows() == 0) return std::nullopt;
    return std::string(found.value(0, 0));
  } catch (const pg::Error& error) {
    failed("cannot look for the player", error);
  }
}

}  // namespace save
