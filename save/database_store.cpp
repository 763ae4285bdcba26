/*
 * Keeps each player's game files as rows of a PostgreSQL database and makes every save one
 * transaction. DatabaseStore::open checks the name, connects, checks the schema, finds or creates
 * the player and takes a lock that belongs to the connection, so the store must keep that
 * connection for as long as the game runs. After that, read fetches one file and replace writes a
 * set of them, both by the player's id. The schema is created or upgraded separately by
 * upgradeSchema, and open refuses any version but the one this code knows. Database errors leave
 * as StoreError while starting and as FileSystemFailure while reading or saving.
 */
#include "save/database_store.h"

#include <iterator>
#include <string>

#include "console/common/stop_at_once.h"
#include "console/common/visible_text.h"
#include "save/game_files.h"
#include "save/game_folder.h"

namespace save {

namespace {

// The statements that bring the schema from one version to the next, each
// version's in one transaction: kSchemaSteps[v] goes from v to v + 1.
//   1: the players and their game files.
//   2: the SSH hosts' players (a public key each) and the gateways' players
//      (the hash of a link's token each), shared by every host.
//   3: a gateway's player has a link used once (its hash, none once used)
//      and sessions (their hashes); a version-2 token stays good as both,
//      as a legacy session, until the player's next new link.
constexpr const char* kVersion1[] = {
    "CREATE TABLE mossglen_schema (version integer NOT NULL)",
    "INSERT INTO mossglen_schema (version) VALUES (1)",
    "CREATE TABLE mossglen_players ("
    " id integer GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " name text NOT NULL UNIQUE CHECK (name ~ '^[a-z0-9][a-z0-9_-]{0,31}$'))",
    "CREATE TABLE mossglen_files ("
    " player integer NOT NULL REFERENCES mossglen_players (id),"
    " name text NOT NULL,"
    " bytes bytea NOT NULL CHECK (octet_length(bytes) <= 16777216),"
    " changed timestamptz NOT NULL DEFAULT now(),"
    " PRIMARY KEY (player, name))",
};
// With player as the primary key of both tables, a player has at most one SSH key and one web
// token. The UNIQUE columns work the other way: a key or a hash leads to a single player.
constexpr const char* kVersion2[] = {
    "CREATE TABLE mossglen_ssh_keys ("
    " player integer PRIMARY KEY REFERENCES mossglen_players (id),"
    " key_type text NOT NULL CHECK (key_type ~ '^[a-z0-9@.-]{1,64}$'),"
    " key_blob text NOT NULL UNIQUE CHECK (key_blob ~ '^[A-Za-z0-9+/=]+$' AND length(key_blob) <= 16384),"
    " added timestamptz NOT NULL DEFAULT now())",
    "CREATE TABLE mossglen_web_players ("
    " player integer PRIMARY KEY REFERENCES mossglen_players (id),"
    " token_hash text NOT NULL UNIQUE CHECK (token_hash ~ '^[0-9a-f]{64}$'),"
    " added timestamptz NOT NULL DEFAULT now())",
    "UPDATE mossglen_schema SET version = 2",
};
// The order matters: the copy into the sessions reads link_hash, so it follows the rename and the
// new table. Dropping NOT NULL lets a used link be cleared, and UNIQUE still holds because
// PostgreSQL allows many nulls in such a column. Deleting a web player deletes its sessions too.
constexpr const char* kVersion3[] = {
    "ALTER TABLE mossglen_web_players RENAME COLUMN token_hash TO link_hash",
    "ALTER TABLE mossglen_web_players ALTER COLUMN link_hash DROP NOT NULL",
    "CREATE TABLE mossglen_web_sessions ("
    " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
    " player integer NOT NULL REFERENCES mossglen_web_players (player) ON DELETE CASCADE,"
    " session_hash text NOT NULL UNIQUE CHECK (session_hash ~ '^[0-9a-f]{64}$'),"
    " legacy boolean NOT NULL DEFAULT false,"
    " made timestamptz NOT NULL DEFAULT now())",
    // Parenthesised: one statement in two lines, not two statements.
    ("INSERT INTO mossglen_web_sessions (player, session_hash, legacy)"
     " SELECT player, link_hash, true FROM mossglen_web_players"),
    "UPDATE mossglen_schema SET version = 3",
};
// The version arrays differ in length, so each is held as a pointer with its count.
struct SchemaStep {
  const char* const* statements;
  std::size_t count;
};
constexpr SchemaStep kSchemaSteps[] = {
    {kVersion1, std::size(kVersion1)}, {kVersion2, std::size(kVersion2)}, {kVersion3, std::size(kVersion3)}};
// Adding a step without raising kSchemaVersion, or the reverse, stops the build here.
static_assert(std::size(kSchemaSteps) == kSchemaVersion, "a step to every version");
// The bound is written as a literal inside the SQL text, where the constant cannot reach. If
// kLargestFile changes, tables that already exist need a new schema step as well.
static_assert(kLargestFile == 16777216, "the schema's bound on a file is the largest file the game reads");

// The server's end of the keepalives: a session whose host stops answering
// ends within kDeadHostBound seconds, and its lock with it.
constexpr const char* kServerKeepalives =
    "SELECT set_config('tcp_keepalives_idle', '10', false), set_config('tcp_keepalives_interval', '5', false),"
    " set_config('tcp_keepalives_count', '3', false), set_config('tcp_user_timeout', '25000', false)";

// The first save of a file inserts its row and later ones overwrite it. In PostgreSQL now() is the
// transaction's start, so all files of one save get the same time.
constexpr const char* kUpsertFile =
    "INSERT INTO mossglen_files (player, name, bytes, changed) VALUES ($1, $2, $3, now())"
    " ON CONFLICT (player, name) DO UPDATE SET bytes = EXCLUDED.bytes, changed = EXCLUDED.changed";

std::string number(int value) { return std::to_string(value); }

// Gives 0 when the version table does not exist and -1 when it exists but is empty, since max()
// over no rows is one row holding null. Callers treat 0 as a database still to be set up and
// refuse -1 as unknown.
int schemaVersion(pg::Connection& connection) {
  if (connection.exec("SELECT to_regclass('mossglen_schema') IS NULL").value(0, 0) == "t") return 0;
  const pg::Result version = connection.exec("SELECT max(version) FROM mossglen_schema");
  if (version.rows() != 1 || version.isNull(0, 0)) return -1;
  return std::stoi(std::string(version.value(0, 0)));
}

[[noreturn]] void unknownSchema(int version) {
  throw StoreError("the game database's schema is version " + number(version) + ", and this game knows version " +
                   number(kSchemaVersion) + " only");
}

}  // namespace

// Accepts the same names as the CHECK on mossglen_players, so a bad one is refused before a query
// is made. The ranges are compared directly, which keeps the result independent of the locale:
// "ann_1" passes, while "_ann" fails on its first character and "Ann" on its capital.
bool isPlayerName(std::string_view name) {
  const auto letterOrDigit = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
  if (name.empty() || name.size() > 32 || !letterOrDigit(name.front())) return false;
  for (const char c : name) {
    if (!letterOrDigit(c) && c != '_' && c != '-') return false;
  }
  return true;
}

std::string DatabaseStep::text() const {
  switch (kind) {
    case Begin: return "begin the transaction";
    case Write: return "write " + file;
    case Commit: return "commit";
    case Saved: return "saved";
  }
  return "?";
}

pg::Connection connectToStore(const std::string& conninfo) {
  // An empty answer means the connection string is accepted; anything else is the reason for
  // refusing it, given before a connection is tried.
  if (const std::string refused = pg::refusedConnectionString(conninfo); !refused.empty()) throw StoreError(refused);
  try {
    // The game's end of the keepalives, for a server that goes away, and a
    // bound on reaching it at all.
    return pg::Connection::open(conninfo, {{"keepalives", "1"},
                                           {"keepalives_idle", "10"},
                                           {"keepalives_interval", "5"},
                                           {"keepalives_count", "3"},
                                           {"tcp_user_timeout", "25000"},
                                           {"connect_timeout", "10"},
                                           {"application_name", "mossglen"}});
  } catch (const pg::Error& error) {
    throw StoreError(std::string("cannot reach the game database: ") + error.what());
  }
}

// The settings last for the session, not just one transaction. Ten idle seconds and three probes 5
// seconds apart make 25 seconds, the same as the 25000 ms user timeout.
void askServerKeepalives(pg::Connection& connection) { connection.exec(kServerKeepalives); }

// Runs every missing step in one transaction, so a failure part way commits none of them.
// toVersion must not exceed kSchemaVersion, because kSchemaSteps has no entries beyond it.
std::string upgradeSchema(pg::Connection& connection, int toVersion) {
  try {
    connection.exec("BEGIN");
    // Two admins at once: the second waits, then finds the schema made.
    connection.exec("SELECT pg_advisory_xact_lock($1, 0)", {pg::Param::text(number(kLockClass))});
    // The version is read only once the lock is held; read earlier, it could be out of date by the
    // time another upgrade has finished. The lock's second key is 0, which no player's lock uses,
    // as generated ids start at 1.
    const int version = schemaVersion(connection);
    if (version == toVersion) {
      connection.exec("ROLLBACK");
      return "the schema is version " + number(toVersion) + " already";
    }
    if (version < 0 || version > toVersion) unknownSchema(version);
    // From version 1 to 3 this runs entries 1 and 2, the statements of versions 2 and 3. Each
    // entry sets the stored version itself.
    for (int step = version; step < toVersion; ++step) {
      const SchemaStep& statements = kSchemaSteps[step];
      for (std::size_t i = 0; i < statements.count; ++i) connection.exec(statements.statements[i]);
    }
    connection.exec("COMMIT");
    return version == 0 ? "created the schema, version " + number(toVersion)
                        : "upgraded the schema from version " + number(version) + " to " + number(toVersion);
  } catch (const pg::Error& error) {
    throw StoreError(std::string("cannot create the schema: ") + error.what());
  }
}

void checkSchema(pg::Connection& connection) {
  int version = 0;
  try {
    version = schemaVersion(connection);
  } catch (const pg::Error& error) {
    throw StoreError(std::string("cannot read the game database's schema: ") + error.what());
  }
  // A database without a schema gets its own message because the admin can put that right with a
  // command.
  if (version == 0)
    throw StoreError("the game database has no schema yet: make it with mossglen-store --store=URI --upgrade-schema");
  if (version != kSchemaVersion) unknownSchema(version);
}

void checkPlayerName(const std::string& player) {
  if (!isPlayerName(player))
    throw StoreError("'" + console::visibleText(player) +
                     "' is refused: a name is 1 to 32 of a-z, 0-9, _ and -, starting with a-z or 0-9.");
}

// Returns the player's id, or nothing when the name is unknown and create is false. A malformed
// name throws in either case.
std::optional<int> findPlayer(pg::Connection& connection, const std::string& player, bool create) {
  checkPlayerName(player);
  try {
    if (create) {
      // When two games start at once for a new name, one inserts the row and the other does
      // nothing. The id is selected separately because an insert that did nothing would return no
      // row.
      connection.exec("INSERT INTO mossglen_players (name) VALUES ($1) ON CONFLICT (name) DO NOTHING",
                      {pg::Param::text(player)});
    }
    const pg::Result id = connection.exec("SELECT id FROM mossglen_players WHERE name = $1", {pg::Param::text(player)});
    if (id.rows() == 0) return std::nullopt;
    return std::stoi(std::string(id.value(0, 0)));
  } catch (const pg::Error& error) {
    throw StoreError("cannot find the player " + player + ": " + error.what());
  }
}

std::unique_ptr<DatabaseStore> DatabaseStore::open(const std::string& conninfo, const std::string& player,
                                                   FaultHook faults) {
  checkPlayerName(player);  // before the server is asked anything
  pg::Connection connection = connectToStore(conninfo);
  checkSchema(connection);
  // With create true the name is inserted before it is looked up, so the result is used without a
  // check for nothing.
  const int id = *findPlayer(connection, player, true);
  try {
    // This comes before the lock, so that a host that dies while holding it loses its session, and
    // the lock, within a bounded time.
    askServerKeepalives(connection);
    // The lock is tied to the session, not to a transaction: it outlives every COMMIT and ROLLBACK
    // and goes when the connection ends. The try form answers at once instead of waiting for the
    // other game.
    const pg::Result locked = connection.exec("SELECT pg_try_advisory_lock($1, $2)",
                                              {pg::Param::text(number(kLockClass)), pg::Param::text(number(id))});
    if (locked.value(0, 0) != "t") throw PlayerBusy("another game of " + player + " is running; finish it first.");
    // A player new to the database starts as a new game folder does; a
    // player who has files keeps them as they are.
    const pg::Result has = connection.exec("SELECT 1 FROM mossglen_files WHERE player = $1 LIMIT 1",
                                           {pg::Param::text(number(id))});
    // Both starting files are committed together. If only one were stored, the next start would
    // find a row, take the player for an existing one and never add the other. Looking for rows
    // before BEGIN is enough, since the lock already keeps other games of this player out.
    connection.exec("BEGIN");
    if (has.rows() == 0) {
      for (const auto& [name, bytes] : {std::pair<std::string_view, std::string_view>{kSavedFlagFile, kNewGameFlag},
                                        std::pair<std::string_view, std::string_view>{kDateFile, kNewGameDate}}) {
        connection.exec(kUpsertFile, {pg::Param::text(number(id)), pg::Param::text(name), pg::Param::bytes(bytes)});
      }
    }
    connection.exec("COMMIT");
  } catch (const pg::Error& error) {
    throw StoreError("cannot start the game of " + player + ": " + error.what());
  }
  // Moving the connection into the store hands over the lock with it.
  return std::unique_ptr<DatabaseStore>(new DatabaseStore(std::move(connection), player, id, std::move(faults)));
}

// Tells the hook, if one is set, about a step just before its statement runs; Saved is the
// exception and is told after the commit.
void DatabaseStore::step(DatabaseStep::Kind kind, const std::string& file) const {
  if (faults_) faults_(DatabaseStep{kind, file});
}

// A file without a row reads as nothing, which differs from an empty file, whose row holds zero
// bytes. The column is asked for in binary, so the value is the file's bytes and not PostgreSQL's
// text form of them.
std::optional<FileContents> DatabaseStore::read(const std::string& name) {
  const console::StopAtOnce cutAnywhere;
  try {
    const pg::Result file =
        connection_.exec("SELECT bytes FROM mossglen_files WHERE player = $1 AND name = $2",
                         {pg::Param::text(number(id_)), pg::Param::text(name)}, pg::Columns::Binary);
    if (file.rows() == 0) return std::nullopt;
    const std::string_view bytes = file.value(0, 0);
    // A value of 16777217 bytes would come back as its first 16777216 with the cut flag set. The
    // table's own CHECK refuses such a row, so this only matters where that bound is not in force.
    if (bytes.size() > kLargestFile) return FileContents{std::string(bytes.substr(0, kLargestFile)), true};
    return FileContents{std::string(bytes), false};
  } catch (const pg::Error& error) {
    throw FileSystemFailure("Cannot read " + name + ": " + error.what(), name);
  }
}

// Stores all the files or none of them. An empty list returns before any transaction is begun,
// which also makes front() below valid.
void DatabaseStore::replace(const std::vector<FileWrite>& files) {
  if (files.empty()) return;
  const console::StopAtOnce cutAnywhere;
  // Holds the file that a failure will be reported against: the first one while the transaction
  // begins, then each one as it is written.
  std::string current = files.front().name;
  try {
    step(DatabaseStep::Begin);
    connection_.exec("BEGIN");
    for (const FileWrite& file : files) {
      current = file.name;
      step(DatabaseStep::Write, file.name);
      connection_.exec(kUpsertFile,
                       {pg::Param::text(number(id_)), pg::Param::text(file.name), pg::Param::bytes(file.bytes)});
    }
    // A failed commit belongs to no single file, so the report goes back to naming the first.
    current = files.front().name;
    step(DatabaseStep::Commit);
    connection_.exec("COMMIT");
  } catch (const pg::Error& error) {
    // Whatever the server had of the transaction goes; on a lost connection
    // it is gone already.
    try {
      // PostgreSQL refuses further statements in a failed transaction until it is ended, so
      // without this the next read or save on the connection would fail too. An error from the
      // rollback is dropped so that the original one is reported.
      connection_.exec("ROLLBACK");
    } catch (const pg::Error&) {
    }
    throw FileSystemFailure("Cannot save " + current + ": " + error.what(), current);
  }
  // Reached only after the commit has succeeded, and outside the try block, so nothing here can
  // lead to a rollback.
  step(DatabaseStep::Saved);
}

}  // namespace save
