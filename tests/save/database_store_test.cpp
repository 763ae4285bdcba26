// The database store against a real PostgreSQL server of the test's own:
// the schema and its version, the files byte for byte, the player's lock,
// hostile names and connection strings, a server that goes away at every
// step of a save, a process killed at every step, and the moves between a
// folder and the database.
#include "save/database_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <random>
#include <thread>
#include <memory>
#include <string>
#include <vector>

#include "save/folder_lock.h"
#include "save/game_files.h"
#include "save/game_folder.h"
#include "save/host_players.h"
#include "save/store_moves.h"
#include "save/temp_folder.h"
#include "support/pg_server.h"
#include "support/wanderer.h"

namespace save {
namespace {

using testing::TempFolder;

const std::vector<FileWrite> kOldPair{{"PLAYER.DAT", "old player\r\n"}, {"statz.dat", "old stats\r\n"}};
const std::vector<FileWrite> kNewPair{{"PLAYER.DAT", "new player\r\n"}, {"statz.dat", "new stats\r\n"}};

// Every byte value, quotes and backslashes, NUL and text that SQL would act
// on if it were ever spliced into a query.
std::string hostileBytes() {
  std::string bytes = "'); DROP TABLE mossglen_files; --\\x00\\\\'\"$1";
  for (int b = 0; b < 256; ++b) bytes.push_back(static_cast<char>(b));
  return bytes;
}

std::vector<FileWrite> pairIn(FileStore& store) {
  std::vector<FileWrite> pair;
  for (const char* name : {"PLAYER.DAT", "statz.dat"}) {
    const auto file = store.read(name);
    pair.push_back({name, file ? file->bytes : "<missing>"});
  }
  return pair;
}

// One server for the suite, its schema made once; each test uses players of
// its own names.
class DatabaseStoreTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!support::PgServer::unavailable().empty()) return;
    server_ = new support::PgServer();
    pg::Connection connection = connectToStore(server_->conninfo());
    upgradeSchema(connection);
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
  }
  void SetUp() override {
    if (const std::string reason = support::PgServer::unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  }
  static std::string conninfo() { return server_->conninfo(); }
  static pg::Connection connect() { return connectToStore(conninfo()); }

  // The next start after a game of `player` was killed. The server ends the
  // killed session when it reads the closed socket: the lock is free within
  // moments (a failure, and the refusal thrown, after 5 s).
  static std::unique_ptr<DatabaseStore> openAfterKill(const std::string& player) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    for (;;) {
      try {
        return DatabaseStore::open(conninfo(), player);
      } catch (const PlayerBusy&) {
        if (std::chrono::steady_clock::now() > deadline) {
          ADD_FAILURE() << "the killed game's lock was not let go";
          throw;
        }
      }
    }
  }

  static support::PgServer* server_;
};

support::PgServer* DatabaseStoreTest::server_ = nullptr;

TEST_F(DatabaseStoreTest, ANewPlayerStartsAsANewGameFolderAndKeepsEveryByteSaved) {
  {
    auto store = DatabaseStore::open(conninfo(), "newcomer");
    EXPECT_EQ(store->read(kSavedFlagFile)->bytes, kNewGameFlag);
    EXPECT_EQ(store->read(kDateFile)->bytes, kNewGameDate);
    EXPECT_FALSE(store->read(kPlayerFile));
    store->replace({{kPlayerFile, hostileBytes()}, {kStatsFile, ""}});
  }
  // A second start finds the files as saved, and writes no new game over them.
  auto store = DatabaseStore::open(conninfo(), "newcomer");
  EXPECT_EQ(store->read(kPlayerFile)->bytes, hostileBytes());
  EXPECT_EQ(store->read(kStatsFile)->bytes, "");
  EXPECT_EQ(store->read(kSavedFlagFile)->bytes, kNewGameFlag);
}

TEST_F(DatabaseStoreTest, OneGamePerPlayerWhileItsConnectionLasts) {
  auto first = DatabaseStore::open(conninfo(), "alone");
  EXPECT_THROW(DatabaseStore::open(conninfo(), "alone"), PlayerBusy);
  try {
    DatabaseStore::open(conninfo(), "alone");
  } catch (const PlayerBusy& busy) {
    EXPECT_STREQ(busy.what(), "another game of alone is running; finish it first.");
  }
  // Another player is not held up.
  EXPECT_NO_THROW(DatabaseStore::open(conninfo(), "neighbour"));
  first.reset();
  EXPECT_NO_THROW(DatabaseStore::open(conninfo(), "alone"));
}

TEST_F(DatabaseStoreTest, NamesAndConnectionStringsThatAreNotPlainAreRefusedBeforeTheServerIsAsked) {
  for (const std::string& name : std::vector<std::string>{"", "-dash", "_under", "Alice", "a b", "x'; DROP TABLE mossglen_files; --", "a/b", "..", "\xc3\xa9t\xc3\xa9",
                                 std::string(33, 'a'), std::string("nul\0byte", 8), "tab\there"}) {
    EXPECT_THROW(DatabaseStore::open(conninfo(), name), StoreError) << name;
  }
  EXPECT_NO_THROW(DatabaseStore::open(conninfo(), std::string(32, 'z')));
  EXPECT_NO_THROW(DatabaseStore::open(conninfo(), "a-b_9"));
  for (const std::string& store : std::vector<std::string>{conninfo() + " password=secret", conninfo() + " options='-c search_path=elsewhere'",
                                  std::string("postgresql://who:secret@localhost/db"), std::string("host='unclosed")}) {
    try {
      DatabaseStore::open(store, "refused");
      ADD_FAILURE() << store;
    } catch (const StoreError& error) {
      EXPECT_EQ(std::string(error.what()).find("secret"), std::string::npos) << "the password is never shown";
      EXPECT_EQ(std::string(error.what()).find("cannot reach"), std::string::npos) << error.what();
    }
  }
  // Nothing was made of them.
  pg::Connection connection = connect();
  EXPECT_EQ(connection.exec("SELECT count(*) FROM mossglen_players WHERE name = 'refused' OR name LIKE '%DROP%'")
                .value(0, 0),
            "0");
}

TEST_F(DatabaseStoreTest, ASchemaMissingOrUnknownIsRefusedClearly) {
  pg::Connection admin = connect();
  admin.exec("DROP DATABASE IF EXISTS unknown_schema");
  admin.exec("CREATE DATABASE unknown_schema");
  const std::string other = "host=" + server_->folder().string() + " dbname=unknown_schema user=mossglen";
  try {
    DatabaseStore::open(other, "early");
    ADD_FAILURE();
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(),
                 "the game database has no schema yet: make it with mossglen-store --store=URI --upgrade-schema");
  }
  pg::Connection connection = connectToStore(other);
  // A database of the first version, with a player, is brought up to date
  // keeping what it holds.
  EXPECT_EQ(upgradeSchema(connection, 1), "created the schema, version 1");
  EXPECT_THROW(DatabaseStore::open(other, "early"), StoreError);
  connection.exec("INSERT INTO mossglen_players (name) VALUES ('kept')");
  EXPECT_EQ(upgradeSchema(connection, 2), "upgraded the schema from version 1 to 2");
  EXPECT_EQ(connection.exec("SELECT name FROM mossglen_players").value(0, 0), "kept");
  EXPECT_EQ(connection.exec("SELECT count(*) FROM mossglen_ssh_keys, mossglen_web_players").value(0, 0), "0");
  // A version-2 web player's one token stays good as its link and as a
  // session, until its next new link.
  const std::string legacy(64, 'a');
  connection.exec("INSERT INTO mossglen_web_players (player, token_hash) SELECT id, $1 FROM mossglen_players",
                  {pg::Param::text(legacy)});
  EXPECT_EQ(upgradeSchema(connection), "upgraded the schema from version 2 to 3");
  EXPECT_EQ(upgradeSchema(connection), "the schema is version 3 already");
  EXPECT_EQ(findHostPlayer(connection, PlayerKind::Web, "", legacy).value_or(""), "kept");
  EXPECT_EQ(findWebLink(connection, legacy).value_or(""), "kept");
  EXPECT_TRUE(newWebLink(connection, "kept", std::string(64, 'b')));
  EXPECT_FALSE(findHostPlayer(connection, PlayerKind::Web, "", legacy).has_value());
  EXPECT_FALSE(findWebLink(connection, legacy).has_value());
  EXPECT_NO_THROW(DatabaseStore::open(other, "early"));
  connection.exec("UPDATE mossglen_schema SET version = 4");
  for (const auto& attempt : {+[](pg::Connection& c) { upgradeSchema(c); }, +[](pg::Connection& c) { checkSchema(c); }}) {
    try {
      attempt(connection);
      ADD_FAILURE();
    } catch (const StoreError& error) {
      EXPECT_NE(std::string(error.what()).find("schema is version 4, and this game knows version 3 only"),
                std::string::npos)
          << error.what();
    }
  }
}

// A web player's link is used once, for one session; a new link stops the
// old one and keeps the sessions; the newest sessions are kept; removing the
// player ends them all.
TEST_F(DatabaseStoreTest, WebLinksAreUsedOnceForASession) {
  pg::Connection connection = connect();
  const auto hash = [](char c, int n) { return std::string(63, c) + std::to_string(n % 10); };
  addHostPlayer(connection, PlayerKind::Web, "linda", "", hash('1', 0));
  EXPECT_EQ(findWebLink(connection, hash('1', 0)).value_or(""), "linda");
  EXPECT_EQ(useWebLink(connection, hash('1', 0), hash('5', 0)).value_or(""), "linda");
  EXPECT_FALSE(useWebLink(connection, hash('1', 0), hash('5', 1)).has_value()) << "a link used twice";
  EXPECT_FALSE(findWebLink(connection, hash('1', 0)).has_value());
  EXPECT_EQ(findHostPlayer(connection, PlayerKind::Web, "", hash('5', 0)).value_or(""), "linda");
  EXPECT_FALSE(findHostPlayer(connection, PlayerKind::Web, "", hash('5', 1)).has_value());
  EXPECT_FALSE(newWebLink(connection, "nobody", hash('2', 9)));
  EXPECT_TRUE(newWebLink(connection, "linda", hash('2', 0)));
  EXPECT_TRUE(newWebLink(connection, "linda", hash('2', 1)));
  EXPECT_FALSE(useWebLink(connection, hash('2', 0), hash('5', 1)).has_value()) << "a replaced link";
  EXPECT_EQ(useWebLink(connection, hash('2', 1), hash('5', 1)).value_or(""), "linda");
  EXPECT_EQ(findHostPlayer(connection, PlayerKind::Web, "", hash('5', 0)).value_or(""), "linda") << "a new link keeps the sessions";
  for (int n = 2; n < 2 + kWebSessionsKept; ++n) {
    ASSERT_TRUE(newWebLink(connection, "linda", hash('3', n)));
    ASSERT_TRUE(useWebLink(connection, hash('3', n), hash('5', n)).has_value());
  }
  EXPECT_FALSE(findHostPlayer(connection, PlayerKind::Web, "", hash('5', 0)).has_value()) << "the oldest session goes";
  EXPECT_FALSE(findHostPlayer(connection, PlayerKind::Web, "", hash('5', 1)).has_value());
  EXPECT_EQ(findHostPlayer(connection, PlayerKind::Web, "", hash('5', 2)).value_or(""), "linda");
  EXPECT_TRUE(removeHostPlayer(connection, PlayerKind::Web, "linda"));
  EXPECT_FALSE(findHostPlayer(connection, PlayerKind::Web, "", hash('5', 9)).has_value());
  EXPECT_EQ(connection.exec("SELECT count(*) FROM mossglen_web_sessions").value(0, 0), "0");
  // A sign-up takes no name the database holds, even one with no way in.
  EXPECT_THROW(addHostPlayer(connection, PlayerKind::Web, "linda", "", hash('6', 0), true), StoreError);
  EXPECT_NO_THROW(addHostPlayer(connection, PlayerKind::Web, "linda", "", hash('6', 0)));
  EXPECT_NO_THROW(addHostPlayer(connection, PlayerKind::Web, "lena", "", hash('6', 1), true));
}

TEST_F(DatabaseStoreTest, NoServerAtTheStartIsOneLine) {
  try {
    DatabaseStore::open("host=/nonexistent-folder dbname=postgres", "anyone");
    ADD_FAILURE();
  } catch (const StoreError& error) {
    const std::string message = error.what();
    EXPECT_EQ(message.rfind("cannot reach the game database: ", 0), 0U) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
  }
}

// The server stopped (at once, as a crash would, or by a fast shutdown)
// before each step of a save: the save fails with the server's reason on
// one line, and after a restart the pair is the old one, or the new one
// when the commit had been made.
TEST(DatabaseStoreGoingAway, TheServerStoppedAtEveryStepOfASaveLeavesThePairWhole) {
  if (const std::string reason = support::PgServer::unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  support::PgServer server;
  {
    pg::Connection connection = connectToStore(server.conninfo());
    upgradeSchema(connection);
  }
  const std::vector<DatabaseStep> steps{{DatabaseStep::Begin, ""},
                                        {DatabaseStep::Write, "PLAYER.DAT"},
                                        {DatabaseStep::Write, "statz.dat"},
                                        {DatabaseStep::Commit, ""},
                                        {DatabaseStep::Saved, ""}};
  int stops = 0;
  for (const bool immediate : {true, false}) {
    for (const DatabaseStep& at : steps) {
      SCOPED_TRACE(at.text() + (immediate ? ", stopped at once" : ", fast shutdown"));
      const std::string player = "away" + std::to_string(stops++);
      {
        auto store = DatabaseStore::open(server.conninfo(), player);
        store->replace(kOldPair);
      }
      auto store = DatabaseStore::open(server.conninfo(), player, [&](const DatabaseStep& step) {
        if (step.kind == at.kind && step.file == at.file) server.stop(immediate);
      });
      if (at.kind == DatabaseStep::Saved) {
        EXPECT_NO_THROW(store->replace(kNewPair));
        EXPECT_THROW(store->read("PLAYER.DAT"), FileSystemFailure);
      } else {
        try {
          store->replace(kNewPair);
          ADD_FAILURE() << "the save did not fail";
        } catch (const FileSystemFailure& failure) {
          const std::string message = failure.what();
          EXPECT_EQ(message.rfind("Cannot save ", 0), 0U) << message;
          EXPECT_EQ(message.find('\n'), std::string::npos) << message;
          EXPECT_GT(message.size(), std::string("Cannot save PLAYER.DAT: ").size()) << message;
        }
      }
      store.reset();
      server.start();
      auto after = DatabaseStore::open(server.conninfo(), player);
      EXPECT_EQ(pairIn(*after), at.kind == DatabaseStep::Saved ? kNewPair : kOldPair);
    }
  }
}

// Over TCP, the server's end of the session is told to give up on a host
// that stopped answering within the bound; the game plays there as on the
// socket.
TEST(DatabaseStoreOverTcp, TheServerEndsTheSessionOfAHostThatWentAwayWithinTheBound) {
  if (const std::string reason = support::PgServer::unavailable(); !reason.empty()) GTEST_SKIP() << reason;
  support::PgServer server(false, true);
  pg::Connection connection = connectToStore(server.tcpConninfo());
  upgradeSchema(connection);
  askServerKeepalives(connection);
  const struct {
    const char* setting;
    const char* value;
  } expected[] = {{"SHOW tcp_keepalives_idle", "10"},
                  {"SHOW tcp_keepalives_interval", "5"},
                  {"SHOW tcp_keepalives_count", "3"},
                  {"SHOW tcp_user_timeout", "25000"}};  // ms
  for (const auto& e : expected) EXPECT_EQ(connection.exec(e.setting).value(0, 0), e.value) << e.setting;
  auto store = DatabaseStore::open(server.tcpConninfo(), "overtcp");
  store->replace(kNewPair);
  EXPECT_EQ(pairIn(*store), kNewPair);
  EXPECT_THROW(DatabaseStore::open(server.conninfo(), "overtcp"), PlayerBusy) << "the lock holds across both ways in";
}

// A process killed (SIGKILL) before each step of a save, a pair and a unit
// of three: the next start gets the lock at once and finds every file of the
// unit old, or every one new once the commit was sent.
TEST_F(DatabaseStoreTest, AProcessKilledAtEveryStepOfASaveLeavesTheUnitWhole) {
  const std::vector<FileWrite> oldUnit{{"PLAYER.DAT", "p0\r\n"}, {"statz.dat", "s0\r\n"}, {"TIME.DAT", "t0\r\n"}};
  const std::vector<FileWrite> newUnit{{"PLAYER.DAT", "p1\r\n"}, {"statz.dat", "s1\r\n"}, {"TIME.DAT", "t1\r\n"}};
  int kills = 0;
  for (const std::size_t size : {std::size_t{2}, std::size_t{3}}) {
    const std::vector<FileWrite> before(oldUnit.begin(), oldUnit.begin() + static_cast<long>(size));
    const std::vector<FileWrite> after(newUnit.begin(), newUnit.begin() + static_cast<long>(size));
    for (std::size_t at = 0; at < size + 3; ++at) {  // Begin, each write, Commit, Saved
      const std::string player = "killed" + std::to_string(kills++);
      DatabaseStore::open(conninfo(), player)->replace(before);
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        std::size_t seen = 0;
        auto store = DatabaseStore::open(conninfo(), player, [&](const DatabaseStep&) {
          if (seen++ == at) ::kill(::getpid(), SIGKILL);
        });
        store->replace(after);
        ::_exit(3);  // not killed: the steps were fewer than counted
      }
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "step " << at;
      const std::unique_ptr<DatabaseStore> next = openAfterKill(player);
      std::vector<FileWrite> found;
      for (const FileWrite& file : before) found.push_back({file.name, next->read(file.name)->bytes});
      EXPECT_EQ(found, at == size + 2 ? after : before) << "killed before step " << at;
    }
  }
  EXPECT_EQ(kills, 11);
}

// The game's own units of files (GameFiles: PLAYER.DAT, statz.dat and
// TIME.DAT, as a new day writes them) saved over and over by a child process
// killed at a random moment, 40 times: each next start finds the three files
// of one unit, never older than the last unit found before.
TEST_F(DatabaseStoreTest, UnitsOfTheGameKilledAtRandomMomentsStayWhole) {
  const std::string player = "randomkills";
  // Unit n: TIME.DAT, PLAYER.DAT and statz.dat, each telling n, as a new day
  // saves them.
  const auto saveUnit = [](const GameFiles& files, double n) {
    save::CharacterRecord character = example::wanderer();
    character.gold = n;
    save::StatsRecord stats = example::wandererStats();
    stats.weaponPrice = n;
    files.asOneUnit([&] {
      files.writeLastPlayDate(std::to_string(static_cast<long>(n)));
      files.saveCharacter(character, stats);
    });
  };
  // A first whole unit, so that a kill before the child's first commit finds
  // that one rather than a player with no files yet.
  saveUnit(GameFiles(*DatabaseStore::open(conninfo(), player)), 0);
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> microseconds(0, 20000);
  double last = 0;
  int kills = 0;
  int advanced = 0;
  for (; kills < 40; ++kills) {
    int started[2];
    ASSERT_EQ(::pipe(started), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(started[0]);
      try {
        auto store = DatabaseStore::open(conninfo(), player);
        const GameFiles files(*store);
        double n = last;
        if (::write(started[1], "s", 1) != 1) std::_Exit(4);
        for (;;) saveUnit(files, ++n);
      } catch (...) {
        std::_Exit(3);
      }
    }
    ::close(started[1]);
    char byte = 0;
    ASSERT_EQ(::read(started[0], &byte, 1), 1) << "the child did not start";
    ::close(started[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(microseconds(random)));
    ::kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself, status " << WEXITSTATUS(status);

    const std::unique_ptr<DatabaseStore> next = openAfterKill(player);
    const GameFiles files(*next);
    const double unit = files.readStats().weaponPrice;
    EXPECT_EQ(files.readCharacter().gold, unit) << "after kill " << kills;
    EXPECT_EQ(files.readLastPlayDate(), std::to_string(static_cast<long>(unit))) << "after kill " << kills;
    EXPECT_GE(unit, last) << "a unit saved before was lost";
    if (unit > last) ++advanced;
    last = unit;
  }
  std::cout << kills << " kills at random moments; " << advanced << " after units saved, up to unit " << last << "\n";
  EXPECT_GT(advanced, 0) << "no kill came after a save: the check proves nothing";
}

TEST_F(DatabaseStoreTest, APlayerMovesToAFolderAndBackByteForByteAndNothingIsOverwritten) {
  TempFolder folder;
  {
    auto store = DatabaseStore::open(conninfo(), "mover");
    store->replace({{kPlayerFile, hostileBytes()}, {kStatsFile, "stats\r\n"}});
  }
  pg::Connection connection = connect();
  EXPECT_EQ(exportPlayer(connection, "mover", folder / "backup"),
            (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
  EXPECT_EQ(folder.read("backup/PLAYER.DAT"), hostileBytes());
  EXPECT_EQ(folder.read("backup/statz.dat"), "stats\r\n");
  EXPECT_EQ(folder.read("backup/PSAV.DAT"), kNewGameFlag);
  EXPECT_EQ(folder.read("backup/TIME.DAT"), kNewGameDate);
  // Refused: an existing folder, an unknown player, an existing player.
  EXPECT_THROW(exportPlayer(connection, "mover", folder / "backup"), StoreError);
  EXPECT_THROW(exportPlayer(connection, "nobody-here", folder / "other"), StoreError);
  EXPECT_FALSE(std::filesystem::exists(folder / "other"));
  try {
    importPlayer(connection, "mover", folder / "backup");
    ADD_FAILURE();
  } catch (const StoreError& error) {
    EXPECT_STREQ(error.what(), "there is already a player named mover");
  }
  // Back in as a new player, every byte the same.
  EXPECT_EQ(importPlayer(connection, "moved", folder / "backup").size(), 4U);
  auto moved = DatabaseStore::open(conninfo(), "moved");
  EXPECT_EQ(moved->read(kPlayerFile)->bytes, hostileBytes());
  EXPECT_EQ(moved->read(kDateFile)->bytes, kNewGameDate);

  // A folder with nothing of a game, or a file larger than a game reads, is
  // not taken, and no player is made of it.
  std::filesystem::create_directory(folder / "empty");
  EXPECT_THROW(importPlayer(connection, "fromempty", folder / "empty"), StoreError);
  std::filesystem::create_directory(folder / "large");
  folder.write("large/PSAV.DAT", "1\r\n");
  folder.write("large/PLAYER.DAT", std::string(kLargestFile + 1, 'x'));
  EXPECT_THROW(importPlayer(connection, "fromlarge", folder / "large"), StoreError);
  EXPECT_THROW(importPlayer(connection, "bad name", folder / "backup"), StoreError);
  EXPECT_EQ(connection.exec("SELECT count(*) FROM mossglen_players WHERE name LIKE 'from%'").value(0, 0), "0");
}

TEST_F(DatabaseStoreTest, AnImportTakesTheFolderAsAStartWould) {
  TempFolder folder;
  // A save that a crash cut short after its record was flushed: the import
  // takes the files it completes.
  makeFolderHolding(folder / "game", {{"PSAV.DAT", "1\r\n"}, {"PLAYER.DAT", "old\r\n"}});
  {
    FolderStore store(folder / "game", [](const SaveStep& step) { return step.kind == SaveStep::Rename ? EIO : 0; });
    EXPECT_THROW(store.replace({{"PLAYER.DAT", "new\r\n"}}), FileSystemFailure);
  }
  pg::Connection connection = connect();
  importPlayer(connection, "recovered", folder / "game");
  EXPECT_EQ(DatabaseStore::open(conninfo(), "recovered")->read(kPlayerFile)->bytes, "new\r\n");
  // A folder a game is playing in is not taken.
  makeFolderHolding(folder / "busy", {{"PSAV.DAT", "0\r\n"}});
  auto lock = FolderLock::acquire(folder / "busy");
  ASSERT_TRUE(lock);
  EXPECT_THROW(importPlayer(connection, "busy", folder / "busy"), StoreError);
}

}  // namespace
}  // namespace save
