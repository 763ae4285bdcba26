/*
 * Stores how players get in, by SSH key or by web link and session, in PostgreSQL tables beside
 * the shared players table. The operations common to both kinds choose their SQL by kind but pass
 * the same parameters, so the statements of both kinds must agree in parameters and column order.
 * A link's hash sits in the web player's row until useWebLink trades it for a session. Writes of
 * several steps run from BEGIN to COMMIT on the caller's connection, and database errors come out
 * as StoreError.
 */
#include "save/host_players.h"

#include "save/database_store.h"

namespace save {

namespace {

// The table and what it keys on, for each kind. Names of our own tables
// only: never a value.
struct KindTable {
  const char* add;
  // Takes the name as $1. The caller appends RETURNING 1, so the text must end where that clause
  // can follow.
  const char* remove;
  // Gives name, type, blob and last change in this order, since hostPlayers reads the columns by
  // position.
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
  // A web player has no key type, yet the statements take one so that both kinds share their
  // parameters: a type other than '' inserts and finds nothing. The link's hash is NULL once used,
  // which the list turns into ''. The find statement matches session hashes, not the link's hash
  // that the add statement stores.
  static const KindTable web{
      "INSERT INTO mossglen_web_players (player, link_hash) SELECT $1, $3 WHERE $2::text = ''",
      "DELETE FROM mossglen_web_players WHERE player = (SELECT id FROM mossglen_players WHERE name = $1)",
      "SELECT p.name, '', coalesce(w.link_hash, ''),"
      " coalesce(to_char((SELECT max(changed) FROM mossglen_files f WHERE f.player = p.id) AT TIME ZONE 'UTC',"
      " 'YYYY-MM-DD HH24:MI'), 'never')"
      " FROM mossglen_web_players w JOIN mossglen_players p ON p.id = w.player ORDER BY p.name",
      "SELECT p.name FROM mossglen_web_sessions s JOIN mossglen_players p ON p.id = s.player"
      " WHERE $1 = '' AND s.session_hash = $2"};
  return kind == PlayerKind::Ssh ? ssh : web;
}

// Marked as never returning, so that callers that return a value need nothing after it in their
// catch blocks.
[[noreturn]] void failed(const std::string& what, const pg::Error& error) {
  throw StoreError(what + ": " + error.what());
}

}  // namespace

// The checks and the insert share one transaction, so the caller must not have one open on this
// connection already.
void addHostPlayer(pg::Connection& connection, PlayerKind kind, const std::string& name, const std::string& type,
                   const std::string& blob, bool newName) {
  checkPlayerName(name);
  const KindTable& table = tableOf(kind);
  try {
    connection.exec("BEGIN");
    if (newName && findPlayer(connection, name, false)) {
      // The connection is the caller's and outlives this call, so the transaction is ended before
      // the throw.
      connection.exec("ROLLBACK");
      throw StoreError("there is already a player named " + name);
    }
    const int id = *findPlayer(connection, name, true);
    // A key is refused when it is another player's; a web link's hash is
    // random, and unique in its table anyway.
    const std::string owner = kind == PlayerKind::Ssh ? findHostPlayer(connection, kind, type, blob).value_or("") : "";
    if (!owner.empty()) {
      connection.exec("ROLLBACK");
      throw StoreError(kind == PlayerKind::Ssh ? "this key is already the key of the player " + owner
                                               : "this token is already the token of the player " + owner);
    }
    // Only the table of this kind is asked: a player with a web row can still be given an SSH key
    // under the same name, unless newName refused the name above.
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
    // A plain DELETE gives no rows. With RETURNING 1 it gives one for each row deleted, so an
    // unknown name, whose subquery is NULL and matches nothing, yields false.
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

// Only looks: the link stays usable. A used link's hash is NULL, which equals no parameter.
std::optional<std::string> findWebLink(pg::Connection& connection, const std::string& linkHash) {
  try {
    const pg::Result found = connection.exec(
        "SELECT p.name FROM mossglen_web_players w JOIN mossglen_players p ON p.id = w.player WHERE w.link_hash = $1",
        {pg::Param::text(linkHash)});
    if (found.rows() == 0) return std::nullopt;
    return std::string(found.value(0, 0));
  } catch (const pg::Error& error) {
    failed("cannot look for the link", error);
  }
}

bool newWebLink(pg::Connection& connection, const std::string& name, const std::string& linkHash) {
  checkPlayerName(name);
  try {
    connection.exec("BEGIN");
    // One statement both tests for the web row and changes it; the id it returns serves the DELETE
    // below.
    const pg::Result player = connection.exec(
        "UPDATE mossglen_web_players SET link_hash = $2"
        " WHERE player = (SELECT id FROM mossglen_players WHERE name = $1) RETURNING player",
        {pg::Param::text(name), pg::Param::text(linkHash)});
    if (player.rows() == 0) {
      connection.exec("ROLLBACK");
      return false;
    }
    // A legacy token was the link too: it stops altogether.
    connection.exec("DELETE FROM mossglen_web_sessions WHERE player = $1 AND legacy",
                    {pg::Param::text(std::string(player.value(0, 0)))});
    connection.exec("COMMIT");
    return true;
  } catch (const pg::Error& error) {
    failed("cannot make a new link for " + name, error);
  }
}

std::optional<std::string> useWebLink(pg::Connection& connection, const std::string& linkHash,
                                      const std::string& sessionHash) {
  try {
    connection.exec("BEGIN");
    // The row's lock: of two pages using one link, the second finds it gone.
    const pg::Result used = connection.exec(
        "UPDATE mossglen_web_players w SET link_hash = NULL FROM mossglen_players p"
        " WHERE w.link_hash = $1 AND p.id = w.player RETURNING w.player, p.name",
        {pg::Param::text(linkHash)});
    if (used.rows() == 0) {
      connection.exec("ROLLBACK");
      return std::nullopt;
    }
    const std::string id(used.value(0, 0));
    const pg::Param player = pg::Param::text(id);
    // Inserted before the trimming below, so that the new session counts among those kept.
    connection.exec("INSERT INTO mossglen_web_sessions (player, session_hash) VALUES ($1, $2)",
                    {player, pg::Param::text(sessionHash)});
    const std::string kept = std::to_string(kWebSessionsKept);
    // Keeps the highest ids, so ids must grow with each insert. With 8 sessions kept and a ninth
    // just added, the subquery picks the newest 8 and the first goes. Legacy sessions are neither
    // counted nor deleted.
    connection.exec(
        "DELETE FROM mossglen_web_sessions WHERE player = $1 AND NOT legacy AND id NOT IN"
        " (SELECT id FROM mossglen_web_sessions WHERE player = $1 AND NOT legacy ORDER BY id DESC LIMIT $2)",
        {player, pg::Param::text(kept)});
    connection.exec("COMMIT");
    return std::string(used.value(0, 1));
  } catch (const pg::Error& error) {
    failed("cannot use the link", error);
  }
}

}  // namespace save
