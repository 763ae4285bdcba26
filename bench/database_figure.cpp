// The game database: a saving key on the database store beside the folder
// store, in turns in the same run, and many players at once against one
// server beside as many in folders. The server is one of the benchmark's own
// (a Unix socket, every commit flushed to the disk as the folder store
// flushes its saves), on the same disk as the folders.
#include <dirent.h>
#include <signal.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "crowd.h"
#include "figures.h"
#include "game_folder.h"
#include "key_latency.h"
#include "programs.h"
#include "save/database_store.h"
#include "save/store_moves.h"
#include "support/pg_server.h"

namespace bench {

namespace {

std::string ms(double value) { return format(value, 3, "ms"); }

std::vector<std::string> storeArguments(const support::PgServer& server, const std::string& player) {
  return {"--store=" + server.conninfo(), "--player=" + player};
}

// The server's processes: the postmaster and every process it started (one
// per session, and its helpers).
std::vector<pid_t> serverProcesses(pid_t server) {
  std::vector<pid_t> found{server};
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return found;
  while (const dirent* entry = ::readdir(proc)) {
    const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::ifstream status("/proc/" + std::string(entry->d_name) + "/status");
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("PPid:", 0) == 0) {
        if (std::atoi(line.c_str() + 5) == server) found.push_back(pid);
        break;
      }
    }
  }
  ::closedir(proc);
  return found;
}

struct ServerMemory {
  std::size_t privateDirtyKiB = 0;  // of all its processes
  std::size_t residentKiB = 0;      // Rss summed: shared memory counted in each
  std::size_t processes = 0;
};

ServerMemory serverMemory(pid_t server) {
  ServerMemory total;
  for (const pid_t pid : serverProcesses(server)) {
    try {
      const ProcessMemory memory = processMemory(pid);
      total.privateDirtyKiB += memory.privateDirtyKiB;
      total.residentKiB += memory.residentKiB;
      ++total.processes;
    } catch (const std::exception&) {
      // A helper that ended meanwhile.
    }
  }
  return total;
}

// Ends every game from the town square or the stats screen; the games that
// did not end with status 0.
int endGames(std::vector<Player>& players) {
  for (Player& player : players) player.session->send(player.pressed % 2 == 1 ? " q" : "q");
  int failed = 0;
  for (Player& player : players) {
    if (player.session->waitForExit(std::chrono::seconds(20)) != 0) ++failed;
  }
  return failed;
}

Crowd crowdOf(const std::filesystem::path& game, const std::filesystem::path& base, int count,
              std::chrono::milliseconds duration, const PlayerArguments& argumentsOf, int& failed,
              const std::function<void()>& atTheEnd = {}) {
  std::vector<Frame> frames;
  std::vector<Player> players = startGames(game, base, count, frames, argumentsOf);
  Crowd crowd = pressKeys(players, duration, [](long n) { return std::pair<std::string, bool>(n % 2 == 0 ? "v" : " ", n % 2 == 0); });
  if (atTheEnd) atTheEnd();
  failed = endGames(players);
  return crowd;
}

}  // namespace

void measureDatabase(const Options& options, Report& report) {
  report.section("D. The game database (--store): a saving key beside the folder store, and many players on one server");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
  if (const std::string reason = support::PgServer::unavailable(); !reason.empty()) {
    report.note("skipped: " + reason);
    return;
  }
  const TemporaryFolder base(options.diskFolder, "database-");
  support::PgServer server(true);
  save::pg::Connection admin = save::connectToStore(server.conninfo());
  save::upgradeSchema(admin);
  report.note("PostgreSQL in " + server.folder().string() + " (" + fileSystemName(server.folder()) +
              "), Unix socket, fsync on; folders in " + base.path().string() + " (" + fileSystemName(base.path()) + ")");

  // The same keys as group 2 (town square "v", which saves both files, and a
  // key back), on each store in turns.
  const int keys = options.shortRun ? 20 : 200;
  const int turns = options.shortRun ? 1 : 4;
  GameLatency inFolder;
  GameLatency inDatabase;
  {
    const TemporaryFolder folder(base.path(), "folder-");
    const TemporaryFolder start(base.path(), "start-");
    prepareSavedToday(folder.path());
    save::importPlayer(admin, "latency", folder.path());
    for (int turn = 0; turn < turns; ++turn) {
      inFolder.add(gameKeyToScreen(*game, folder.path(), keys / turns));
      inDatabase.add(gameKeyToScreen(*game, start.path(), keys / turns, false, storeArguments(server, "latency")));
    }
  }
  const Spread savingFolder = spreadOf(inFolder.toStats);
  const Spread savingDatabase = spreadOf(inDatabase.toStats);
  report.note(std::to_string(keys) + " keys on each store, in " + std::to_string(turns) + " turns");
  report.add({"saving key on the database, median", ms(savingDatabase.median), "folder " + ms(savingFolder.median), "",
              std::nullopt});
  report.add({"saving key on the database, 90th percentile", ms(savingDatabase.ninetieth),
              "folder " + ms(savingFolder.ninetieth), "<= folder + 2 ms",
              savingDatabase.ninetieth <= savingFolder.ninetieth + 2.0});
  const Spread plainFolder = spreadOf(inFolder.toTown);
  const Spread plainDatabase = spreadOf(inDatabase.toTown);
  report.add({"non-saving key on the database, 90th percentile", ms(plainDatabase.ninetieth),
              "folder " + ms(plainFolder.ninetieth), "", std::nullopt});

  // Many players at once: each its own game on its own pty, in the
  // database, beside as many in folders.
  const int count = options.shortRun ? 5 : 200;
  const std::chrono::milliseconds duration = options.shortRun ? std::chrono::seconds(1) : std::chrono::seconds(30);
  report.section("D. " + std::to_string(count) + " players at once on one server, beside " + std::to_string(count) +
                 " in folders: 5 keys a second each for " + std::to_string(duration.count() / 1000) + " s");
  int folderFailures = 0;
  const Crowd folders = crowdOf(*game, base.path(), count, duration, {}, folderFailures);
  int databaseFailures = 0;
  ServerMemory memory;
  const Crowd players = crowdOf(
      *game, base.path(), count, duration,
      [&](int index, const std::filesystem::path& folder) {
        const std::string name = "player" + std::to_string(index);
        save::importPlayer(admin, name, folder);
        return storeArguments(server, name);
      },
      databaseFailures, [&] { memory = serverMemory(server.pid()); });

  report.add({"key to screen, all keys, 90th percentile", ms(percentile(players.all, 90)),
              "folders " + ms(percentile(folders.all, 90)), "", std::nullopt});
  report.add({"key to screen, all keys, 99th percentile", ms(percentile(players.all, 99)),
              "folders " + ms(percentile(folders.all, 99)), "", std::nullopt});
  report.add({"saving keys, 90th percentile", ms(percentile(players.saving, 90)),
              "folders " + ms(percentile(folders.saving, 90)), "", std::nullopt});
  report.add({"saving keys, 99th percentile", ms(percentile(players.saving, 99)),
              "folders " + ms(percentile(folders.saving, 99)), "", std::nullopt});
  report.add({"failures: keys unanswered within 200 ms, games not ending 0",
              std::to_string(players.unanswered) + ", " + std::to_string(databaseFailures),
              "folders " + std::to_string(folders.unanswered) + ", " + std::to_string(folderFailures), "none",
              players.unanswered == 0 && databaseFailures == 0});
  report.add({"each game's private dirty memory (median)",
              std::to_string(medianOf(players.memory, &ProcessMemory::privateDirtyKiB)) + " KiB",
              "folders " + std::to_string(medianOf(folders.memory, &ProcessMemory::privateDirtyKiB)) + " KiB", "",
              std::nullopt});
  report.add({"each game's resident memory (median Rss)",
              std::to_string(medianOf(players.memory, &ProcessMemory::residentKiB)) + " KiB",
              "folders " + std::to_string(medianOf(folders.memory, &ProcessMemory::residentKiB)) + " KiB", "",
              std::nullopt});
  report.add({"the server's private dirty memory (" + std::to_string(memory.processes) + " processes)",
              std::to_string(memory.privateDirtyKiB) + " KiB",
              std::to_string(memory.privateDirtyKiB / std::max<std::size_t>(1, memory.processes)) + " KiB each", "",
              std::nullopt});
  report.add({"the server's resident memory, Rss summed", std::to_string(memory.residentKiB) + " KiB",
              "shared buffers counted in each", "", std::nullopt});
}

}  // namespace bench
