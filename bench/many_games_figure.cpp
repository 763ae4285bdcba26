// Many players: games at once, each on its own pseudo-terminal and in its own
// game folder, each pressing a key five times a second, beside as many copies
// of the C reference doing the same. One loop types every key and reads every
// terminal; a key's time runs from its write to the last byte of its screen.
// Bounded: a fixed count of programs for a fixed time.
#include <poll.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "crowd.h"
#include "figures.h"
#include "game_folder.h"
#include "journey.h"
#include "process_stats.h"
#include "programs.h"
#include "screen_tests.h"

namespace bench {

namespace {

// Adds user and system time over all threads of this process: 1.25 s of user time and 0.5 s of
// system time give 1.75. It is a running total, so pressKeys takes it twice and keeps the
// difference.
double cpuOfThisProcess() {
  rusage usage{};
  ::getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Closes the account of a player's last key: no output at all counts as unanswered, otherwise the
// time from the write to the last byte goes into crowd.all and into one of its two parts. Clearing
// waiting first means a key is counted once, however often this is called.
void settle(Player& player, Crowd& crowd) {
  if (!player.waiting) return;
  player.waiting = false;
  if (player.output.bytes.empty()) {
    ++crowd.unanswered;
    return;
  }
  const double ms = std::chrono::duration<double, std::milli>(player.output.lastByte - player.sent).count();
  crowd.all.push_back(ms);
  (player.saving ? crowd.saving : crowd.plain).push_back(ms);
}

}  // namespace

// Plays all the players from a single loop: send the keys that are due, sleep until the next one
// or until output comes, read, repeat. The programs must already show their first screen and must
// still be running on return, since their CPU time and memory are read from /proc at the end.
Crowd pressKeys(std::vector<Player>& players, std::chrono::milliseconds duration,
                const std::function<std::pair<std::string, bool>(long)>& keyOf) {
  Crowd crowd;
  std::vector<double> cpuBefore;
  // Taken before the first key, so that the CPU time spent on starting up and on the opening
  // screens is left out of the sum.
  for (const Player& player : players) cpuBefore.push_back(processTimes(player.session->pid()).runSeconds);
  const double loopBefore = cpuOfThisProcess();
  const Clock::time_point start = Clock::now() + std::chrono::milliseconds(20);
  const Clock::time_point end = start + duration;
  for (std::size_t i = 0; i < players.size(); ++i) {
    // Spreads the first keys evenly over one period, so that the programs are not all woken at the
    // same instant: of 200 players, number 50 starts a quarter of a period after number 0.
    players[i].nextKey = start + kPeriod * static_cast<long>(i) / static_cast<long>(players.size());
  }
  std::vector<pollfd> terminals;
  // Entry i belongs to players[i]; the reading loop below relies on the two vectors keeping the
  // same order and size.
  for (const Player& player : players) terminals.push_back({player.session->terminal(), POLLIN, 0});
  // After the last key, time for its screen.
  const Clock::time_point stop = end + kPeriod;
  for (;;) {
    Clock::time_point now = Clock::now();
    Clock::time_point next = stop;
    for (Player& player : players) {
      if (player.nextKey < end && player.nextKey <= now) {
        // The previous key has to be settled before its output is replaced below, or its time
        // would be lost. A key therefore has until the player's next one to be answered.
        settle(player, crowd);
        const auto [key, saves] = keyOf(player.pressed++);
        player.output = Output{};
        player.saving = saves;
        player.waiting = true;
        player.sent = player.session->send(key);
        // Counted from the planned time and not from now, so a late pass does not lower the rate:
        // the player catches up, one key in each pass.
        player.nextKey += kPeriod;
      }
      if (player.nextKey < end) next = std::min(next, player.nextKey);
    }
    now = Clock::now();
    if (now >= stop) break;
    // A key that fell due during the pass above makes the difference negative; it becomes zero and
    // ppoll only looks without sleeping.
    const long long wait = std::max(0LL, static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(next - now).count()));
    // Whole seconds and the remaining nanoseconds apart, as timespec wants them: 1,500,000,000
    // becomes 1 s and 500,000,000 ns. The fine unit keeps the sleep from being rounded to
    // milliseconds, which would blur times this short.
    const timespec timeout{static_cast<time_t>(wait / 1'000'000'000), static_cast<long>(wait % 1'000'000'000)};
    if (::ppoll(terminals.data(), terminals.size(), &timeout, nullptr) < 0 &&
        errno != EINTR) {
      throw std::runtime_error("ppoll failed");
    }
    for (std::size_t i = 0; i < players.size(); ++i) {
      if ((terminals[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
        players[i].session->readNow(players[i].output);
        // A hangup can arrive together with output still to be read, so the end is declared only
        // when POLLIN is no longer set, after the read.
        if ((terminals[i].revents & POLLIN) == 0) {
          throw std::runtime_error("a program's terminal closed while it was playing");
        }
      }
    }
  }
  // The last key of each player has no following key to settle it.
  for (Player& player : players) settle(player, crowd);
  crowd.loopCpuSeconds = cpuOfThisProcess() - loopBefore;
  for (std::size_t i = 0; i < players.size(); ++i) {
    crowd.cpuSeconds += processTimes(players[i].session->pid()).runSeconds - cpuBefore[i];
    crowd.memory.push_back(processMemory(players[i].session->pid()));
  }
  return crowd;
}

// Starts all the games before stepping through any of them, so that their startups overlap. Each
// one is then walked to the stats screen and back and left at the town square, where the first "v"
// of pressKeys is expected.
std::vector<Player> startGames(const std::filesystem::path& game, const std::filesystem::path& base, int count,
                               std::vector<Frame>& frames, const PlayerArguments& argumentsOf) {
  std::vector<Player> players(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < players.size(); ++i) {
    Player& player = players[i];
    player.folder = std::make_unique<TemporaryFolder>(base, "player-");
    prepareSavedToday(player.folder->path());
    std::vector<std::string> command{game.string()};
    if (argumentsOf) {
      const std::vector<std::string> more = argumentsOf(static_cast<int>(i), player.folder->path());
      command.insert(command.end(), more.begin(), more.end());
    }
    player.session = std::make_unique<PtySession>(command, player.folder->path());
  }
  // Frame 0 is the town square and frame 1 the stats screen. Every player overwrites them, so the
  // last one's remain, for the references to replay.
  frames.resize(2);
  for (Player& player : players) {
    Journey journey(*player.session, std::chrono::milliseconds(5));
    journey.start("weather", weatherShown());
    journey.step("stats", " ", statsShown());
    frames[0] = journey.step("town square", " ", townSquareShown()).frame;
    frames[1] = journey.step("stats", "v", statsShown()).frame;
    journey.step("town square", " ", townSquareShown());
  }
  return players;
}

namespace {

// Launches every copy first and waits afterwards, so the wait is for the slowest and not for the
// sum. The file of screens has to outlive the programs started here.
std::vector<Player> startReferences(const std::filesystem::path& screens, const std::filesystem::path& base,
                                    int count, const DumpScreen& first) {
  std::vector<Player> players(static_cast<std::size_t>(count));
  for (Player& player : players) {
    player.folder = std::make_unique<TemporaryFolder>(base, "reference-");
    player.session = std::make_unique<PtySession>(
        std::vector<std::string>{referenceProgram().string(), "--cycle", screens.string()}, player.folder->path());
  }
  for (Player& player : players) {
    player.session->readUntil(frameShown(first), std::chrono::milliseconds(5), std::chrono::seconds(20));
  }
  return players;
}

}  // namespace

// Checks each program's screen before sending the ending, so that one that went astray is reported
// with what it shows. The exits are awaited in a second loop, which lets the programs shut down
// side by side; a status other than 0 is an error.
void endAll(std::vector<Player>& players, const ScreenTest& shown, const std::string& ending, const char* what) {
  for (Player& player : players) {
    if (!shown(player.session->screen())) {
      throw std::runtime_error(std::string(what) + " shows neither screen:\n" + player.session->screen().text());
    }
    player.session->send(ending);
  }
  for (Player& player : players) {
    if (const int status = player.session->waitForExit(std::chrono::seconds(20)); status != 0) {
      throw std::runtime_error(std::string(what) + " ended with status " + std::to_string(status));
    }
  }
}

namespace {

std::string ms(double value) { return format(value, 3, "ms"); }
std::string us(double value) { return format(value, 1, "us"); }

}  // namespace

// The member pointer picks which figure is compared, so one function serves both the resident and
// the private dirty memory.
std::size_t medianOf(std::vector<ProcessMemory> memory, std::size_t ProcessMemory::*field) {
  std::vector<double> values;
  for (const ProcessMemory& m : memory) values.push_back(static_cast<double>(m.*field));
  return static_cast<std::size_t>(percentile(values, 50));
}

// The games run and end first, then the references, so that neither crowd takes CPU time from the
// other. The order also matters because the references replay the frames captured from the games.
void measureManyGames(const Options& options, Report& report) {
  const int count = options.shortRun ? 5 : 200;
  const std::chrono::milliseconds duration = options.shortRun ? std::chrono::seconds(1) : std::chrono::seconds(30);
  report.section("8. Many players: " + std::to_string(count) + " games at once, each on its own pty and in its own folder (" +
                 fileSystemName(options.diskFolder) + "), 5 keys a second each for " +
                 std::to_string(duration.count() / 1000) + " s");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
  report.note("each game goes from the town square to the stats screen (\"v\", saves) and back (saves nothing); the");
  report.note("reference: as many copies of the C reference going round the same two screens, one full redraw per key.");
  report.note("Key to screen: the key's write to the last byte of its screen. CPU: /proc/PID/schedstat of every program.");

  std::vector<Frame> frames;
  Crowd games;
  {
    std::vector<Player> players = startGames(*game, options.diskFolder, count, frames, {});
    // Even key numbers press "v" at the town square and are marked as saving, odd ones leave the
    // stats screen again.
    games = pressKeys(players, duration, [](long n) { return std::pair<std::string, bool>(n % 2 == 0 ? "v" : " ", n % 2 == 0); });
    // A game that pressed "v" last is at the stats screen.
    for (Player& player : players) {
      // At five keys a second, a run of 1 s presses numbers 0 to 4 and ends on "v" with pressed at
      // 5, so one blank more is needed; 30 s make 150 keys and end at the town square. The blank's
      // screen may not have been read yet, hence either screen is accepted below.
      if (player.pressed % 2 == 1) player.session->send(" ");
    }
    endAll(players, either(townSquareShown(), statsShown()), "q", "a game");
  }
  Crowd references;
  {
    // Declared before the players, so the folder with the screens is removed only after they are
    // destroyed.
    const TemporaryFolder folder(options.diskFolder, "references-");
    const std::filesystem::path screens = folder.path() / "two.screens";
    writeFrames(screens, frames);
    std::vector<Player> players = startReferences(screens, options.diskFolder, count, frames[0].screen);
    references = pressKeys(players, duration, [](long) { return std::pair<std::string, bool>("k", false); });
    endAll(players, either(frameShown(frames[0].screen), frameShown(frames[1].screen)), "\x04", "a reference");
  }

  // Unanswered keys count too, as the programs may have spent CPU time on them.
  const auto keysOf = [](const Crowd& c) { return static_cast<double>(c.all.size() + static_cast<std::size_t>(c.unanswered)); };
  // In microseconds: 6 s of CPU over 30,000 keys give 200 us. The lower bound of 1 avoids a
  // division by zero when no key was counted.
  const double gameCpuPerKey = games.cpuSeconds / std::max(1.0, keysOf(games)) * 1e6;
  const double referenceCpuPerKey = references.cpuSeconds / std::max(1.0, keysOf(references)) * 1e6;
  const double seconds = static_cast<double>(duration.count()) / 1000.0;
  report.note("keys: " + std::to_string(games.all.size()) + " answered by the games (" + std::to_string(games.saving.size()) +
              " saving), " + std::to_string(references.all.size()) + " by the references; this benchmark's own loop used " +
              format(games.loopCpuSeconds / seconds, 3, "cores") + " beside the games");
  const double p90 = percentile(games.all, 90);
  const double p99 = percentile(games.all, 99);
  report.add({"key to screen, all keys, 90th percentile", ms(p90), ms(percentile(references.all, 90)), "<= 2 ms", p90 <= 2.0});
  report.add({"key to screen, all keys, 99th percentile", ms(p99), ms(percentile(references.all, 99)), "<= 10 ms", p99 <= 10.0});
  report.add({"key to screen, all keys, slowest", ms(percentile(games.all, 100)), ms(percentile(references.all, 100)), "",
              std::nullopt});
  report.add({"saving keys, 90th percentile", ms(percentile(games.saving, 90)), "", "", std::nullopt});
  report.add({"non-saving keys, 90th percentile", ms(percentile(games.plain, 90)), "", "", std::nullopt});
  report.add({"keys whose screen did not come within 200 ms", std::to_string(games.unanswered),
              std::to_string(references.unanswered), "none", games.unanswered == 0});
  report.add({"CPU per key", us(gameCpuPerKey), us(referenceCpuPerKey), "<= 2 x reference",
              gameCpuPerKey <= 2.0 * referenceCpuPerKey});
  // CPU seconds divided by the run's seconds give the cores kept busy: 6 s over a run of 30 s are
  // 0.2.
  report.add({"CPU of all the programs", format(games.cpuSeconds / seconds, 3, "cores"),
              format(references.cpuSeconds / seconds, 3, "cores"), "", std::nullopt});
  report.add({"private dirty memory per program (median)",
              std::to_string(medianOf(games.memory, &ProcessMemory::privateDirtyKiB)) + " KiB",
              std::to_string(medianOf(references.memory, &ProcessMemory::privateDirtyKiB)) + " KiB", "", std::nullopt});
  report.add({"resident memory per program (median Rss)",
              std::to_string(medianOf(games.memory, &ProcessMemory::residentKiB)) + " KiB",
              std::to_string(medianOf(references.memory, &ProcessMemory::residentKiB)) + " KiB", "", std::nullopt});
}

}  // namespace bench
