// One player's game files in PostgreSQL: a store that any number of hosts
// share, each game on its own connection.
//
// Offered to: main (--store=URI --player=NAME), the admin command
// mossglen-store, and the tests and benchmarks.
//
// The schema (version 1, kSchemaVersion):
//
//   mossglen_schema (version integer)          one row: the schema's version
//   mossglen_players (id integer identity primary key,
//                     name text unique)        one row per player
//   mossglen_files (player integer references mossglen_players,
//                   name text, bytes bytea, changed timestamptz,
//                   primary key (player, name)) one row per player and file
//
// A file's row holds its bytes exactly as the game wrote them. A save (the
// character pair, the three writes of a new day, a new character's files) is
// one transaction: it is wholly there or wholly not. Nothing is ever built as
// SQL text from a value: every value goes as a parameter.
//
// One game per player across every host: the game's connection holds a
// session advisory lock on the player (kLockClass, the player's id) from its
// start to its end. The server lets go of it when the session ends: when the
// game ends or its process dies, at once; when its host goes away, within
// kDeadHostBound seconds, by the keepalive settings the store asks for on
// both ends of its connection (10 s idle, then 3 probes 5 s apart, and 25 s
// for data the other end does not acknowledge).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "save/file_store.h"
#include "save/pg_connection.h"

namespace save {

inline constexpr int kSchemaVersion = 1;
inline constexpr int kLockClass = 0x4D47;  // the first key of the players' advisory locks
inline constexpr int kDeadHostBound = 30;  // seconds

// Why a store cannot be opened or used at the start: the server cannot be
// reached, the schema is missing or unknown, the player's name or the
// connection string is refused. One line, for standard error.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Another game of the player holds its lock.
class PlayerBusy : public StoreError {
 public:
  using StoreError::StoreError;
};

// A player's name: 1 to 32 of a-z, 0-9, _ and -, starting with a-z or 0-9
// (the one rule of the hosts, host/mossglen-check-name).
bool isPlayerName(std::string_view name);
// Throws StoreError naming the refused name (control bytes made visible).
void checkPlayerName(const std::string& player);

// The connection, with the settings every connection of the game's asks for
// (the keepalives above, a 10 s bound on connecting). Throws StoreError.
pg::Connection connectToStore(const std::string& conninfo);

// Asks the server to end the session within kDeadHostBound seconds of its
// host going away (TCP keepalives and a bound on unacknowledged data; a Unix
// socket needs none). Throws pg::Error.
void askServerKeepalives(pg::Connection& connection);

// Creates the schema, or upgrades an older one to kSchemaVersion; says what
// it did ("created the schema, version 1", "the schema is version 1 already").
// Refuses a newer schema. Throws StoreError.
std::string upgradeSchema(pg::Connection& connection);

// Throws StoreError unless the schema is kSchemaVersion.
void checkSchema(pg::Connection& connection);

// One step of a save against the database, as the fault-injection seam
// names it.
struct DatabaseStep {
  enum Kind { Begin, Write, Commit, Saved };
  Kind kind;
  std::string file;  // for Write
  std::string text() const;
};

class DatabaseStore final : public FileStore {
 public:
  // `faults` is called before each step of a save (tests stop the server or
  // the process there).
  using FaultHook = std::function<void(const DatabaseStep&)>;

  // Connects, checks the schema, takes the player's lock (PlayerBusy when
  // another game holds it) and, for a player the database does not know
  // yet, writes the new game (PSAV.DAT holding 0 and TIME.DAT, as a new game
  // folder holds them). Throws StoreError.
  static std::unique_ptr<DatabaseStore> open(const std::string& conninfo, const std::string& player,
                                             FaultHook faults = {});

  std::optional<FileContents> read(const std::string& name) override;
  // Throws FileSystemFailure "Cannot save NAME: <the server's reason>" when
  // the transaction fails or the connection is lost.
  void replace(const std::vector<FileWrite>& files) override;

  const std::string& player() const { return player_; }
  int serverPid() const { return connection_.serverPid(); }

 private:
  DatabaseStore(pg::Connection connection, std::string player, int id, FaultHook faults)
      : connection_(std::move(connection)), player_(std::move(player)), id_(id), faults_(std::move(faults)) {}
  void step(DatabaseStep::Kind kind, const std::string& file = {}) const;

  pg::Connection connection_;
  std::string player_;
  int id_;
  FaultHook faults_;
};

// The id of the named player, or nothing when the database does not know
// it; with `create`, an unknown player is added first. Throws StoreError.
std::optional<int> findPlayer(pg::Connection& connection, const std::string& player, bool create);

}  // namespace save
