// Key to screen and start-up, on a pseudo-terminal. A screen counts as
// complete when the text its screen function draws last is on the screen a
// terminal shows and then 20 ms pass with no byte; the figure is the time of
// the last byte. The reference curses program draws the same screens.
#include <stdexcept>
#include <vector>

#include "figures.h"
#include "game_folder.h"
#include "journey.h"
#include "programs.h"
#include "screen_tests.h"

namespace bench {

namespace {

constexpr std::chrono::milliseconds kQuiet{20};

double milliseconds(std::chrono::duration<double> d) { return d.count() * 1000.0; }

struct Spread {
  double median = 0;
  double ninetieth = 0;
};

Spread spreadOf(const std::vector<double>& values) { return {percentile(values, 50), percentile(values, 90)}; }

std::string millisecondsText(double ms) { return format(ms, 3, "ms"); }

// Ends a game session at the town square, as a player would.
void quitFromTown(PtySession& session) {
  session.send("q");
  if (const int status = session.waitForExit(std::chrono::seconds(20)); status != 0) {
    throw std::runtime_error("the game ended with status " + std::to_string(status));
  }
}

struct GameLatency {
  std::vector<double> all;
  std::vector<double> toStats;
  std::vector<double> toTown;
  std::vector<Frame> frames;  // the town square, the stats screen
};

// The game at the town square, "v" and a key back, `keys` times, its game
// folder made under `base`; recorded into that folder when `recorded`.
GameLatency gameKeyToScreen(const std::filesystem::path& game, const std::filesystem::path& base, int keys,
                            bool recorded = false) {
  const TemporaryFolder folder(base, "latency-");
  prepareSavedToday(folder.path());
  GameLatency latency;
  latency.frames.resize(2);
  std::vector<std::string> command = {game.string()};
  if (recorded) command.push_back("--record=" + (folder.path() / "latency.rec").string());
  PtySession session(command, folder.path());
  Journey journey(session, kQuiet);
  journey.start("weather", weatherShown());
  journey.step("stats", " ", statsShown());
  latency.frames[0] = journey.step("town square", " ", townSquareShown()).frame;
  for (int i = 0; i < keys; ++i) {
    const bool stats = i % 2 == 0;
    const Step& step = stats ? journey.step("stats", "v", statsShown()) : journey.step("town", " ", townSquareShown());
    if (stats) latency.frames[1] = step.frame;
    const double ms = milliseconds(step.keyToLastByte);
    latency.all.push_back(ms);
    (stats ? latency.toStats : latency.toTown).push_back(ms);
  }
  if (keys % 2 == 1) journey.step("town", " ", townSquareShown());
  quitFromTown(session);
  return latency;
}

std::string describe(const GameLatency& latency) {
  const Spread all = spreadOf(latency.all);
  const Spread stats = spreadOf(latency.toStats);
  const Spread town = spreadOf(latency.toTown);
  return "all keys: median " + millisecondsText(all.median) + ", 90th " + millisecondsText(all.ninetieth) +
         "; to the stats screen (saves first): median " + millisecondsText(stats.median) + ", 90th " +
         millisecondsText(stats.ninetieth) + "; back to the town square: median " + millisecondsText(town.median) +
         ", 90th " + millisecondsText(town.ninetieth);
}

}  // namespace

void measureKeyToScreen(const Options& options, Report& report) {
  const int keys = options.shortRun ? 20 : 200;
  report.section("2. Key to screen: " + std::to_string(keys) +
                 " keys, town square \"v\" to the stats screen and a key back (pty)");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
  report.note("end of a screen: its last text shown, then 20 ms with no byte; the figure is the key's write to the");
  report.note("screen's last byte. The stats screen saves both files (on " + fileSystemName(options.diskFolder) +
              ") before it draws.");

  const GameLatency onDisk = gameKeyToScreen(*game, options.diskFolder, keys);
  const std::vector<Frame>& frames = onDisk.frames;
  const TemporaryFolder folder(options.diskFolder, "latency-");

  // The reference goes round the same two screens, a full redraw per key.
  std::vector<double> reference;
  {
    writeFrames(folder.path() / "two.screens", frames);
    PtySession session({referenceProgram().string(), "--cycle", (folder.path() / "two.screens").string()},
                       folder.path());
    Journey journey(session, kQuiet);
    journey.start("town square", frameShown(frames[0].screen));
    for (int i = 0; i < keys; ++i) {
      const Step& step = journey.step("next", "k", frameShown(frames[static_cast<std::size_t>((i + 1) % 2)].screen));
      reference.push_back(milliseconds(step.keyToLastByte));
    }
    session.send("\x04");
    if (const int status = session.waitForExit(std::chrono::seconds(5)); status != 0) {
      throw std::runtime_error("the reference program ended with status " + std::to_string(status));
    }
  }

  const Spread measured = spreadOf(onDisk.all);
  const Spread ref = spreadOf(reference);
  report.add({"key to screen, median", millisecondsText(measured.median), millisecondsText(ref.median), "", std::nullopt});
  report.add({"key to screen, 90th percentile", millisecondsText(measured.ninetieth), millisecondsText(ref.ninetieth),
              "<= 2 ms", measured.ninetieth <= 2.0});
  report.note(describe(onDisk));
  // What a recording costs: the same keys with --record, the recording on
  // the same disk (written at every key, flushed at every save). Its own
  // goal is figure 7's; this shows it beside the whole way to the screen.
  const Spread recorded = spreadOf(gameKeyToScreen(*game, options.diskFolder, keys, true).all);
  report.add({"key to screen while recording, median", millisecondsText(recorded.median),
              "unrecorded " + millisecondsText(measured.median), "", std::nullopt});
  report.add({"key to screen while recording, 90th percentile", millisecondsText(recorded.ninetieth),
              "unrecorded " + millisecondsText(measured.ninetieth), "", std::nullopt});
  // What the saves cost: the same keys with the game folder in memory.
  if (onTmpfs("/dev/shm")) {
    report.note("with the game folder on tmpfs instead (the saves cost no disk flush):");
    report.note(describe(gameKeyToScreen(*game, "/dev/shm", keys)));
  }
}

void measureStartUp(const Options& options, Report& report) {
  const int starts = options.shortRun ? 3 : 20;
  report.section("3. Start-up: exec to the complete weather screen with a saved character, " + std::to_string(starts) +
                 " starts (pty)");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
  report.note("from just before the fork to the last byte of the screen (its <MORE>, then 20 ms with no byte);");
  report.note("the reference draws the same weather screen, in colour, as its one screen");
  const TemporaryFolder folder(options.diskFolder, "start-up-");
  prepareSavedToday(folder.path());

  std::vector<double> times;
  long queries = 0;
  std::vector<Frame> weather(1);
  for (int i = 0; i < starts; ++i) {
    PtySession session({game->string()}, folder.path());
    Journey journey(session, kQuiet);
    const Step& start = journey.start("weather", weatherShown());
    times.push_back(milliseconds(start.keyToLastByte));
    queries += start.kinds.queries;
    weather[0] = start.frame;
    // Leave by the keys, so that the game folder is as it was.
    journey.step("stats", " ", statsShown());
    journey.step("town square", " ", townSquareShown());
    quitFromTown(session);
  }

  std::vector<double> reference;
  writeFrames(folder.path() / "weather.screens", weather);
  for (int i = 0; i < starts; ++i) {
    PtySession session({referenceProgram().string(), (folder.path() / "weather.screens").string()}, folder.path());
    Journey journey(session, kQuiet);
    reference.push_back(milliseconds(journey.start("weather", frameShown(weather[0].screen)).keyToLastByte));
    session.send("k");
    if (const int status = session.waitForExit(std::chrono::seconds(5)); status != 0) {
      throw std::runtime_error("the reference program ended with status " + std::to_string(status));
    }
  }

  const Spread measured = spreadOf(times);
  const Spread ref = spreadOf(reference);
  report.add({"start-up, median", millisecondsText(measured.median), millisecondsText(ref.median), "<= 2 x reference",
              measured.median <= 2.0 * ref.median});
  report.add({"start-up, 90th percentile", millisecondsText(measured.ninetieth), millisecondsText(ref.ninetieth), "",
              std::nullopt});
  report.add({"terminal queries sent at start", std::to_string(queries), "", "none", queries == 0});
}

}  // namespace bench
