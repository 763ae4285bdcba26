// Key to screen and start-up, on a pseudo-terminal. A screen counts as
// complete when the text its screen function draws last is on the screen a
// terminal shows and then 20 ms pass with no byte; the figure is the time of
// the last byte. The reference curses program draws the same screens. Keys
// that save and keys that do not are told apart, on disk and on tmpfs, and a
// saving key is timed again in a folder full of other files.
#include <cstdio>
#include <optional>
#include <stdexcept>
#include <vector>

#include "figures.h"
#include "game_folder.h"
#include "journey.h"
#include "key_latency.h"
#include "programs.h"
#include "screen_tests.h"

namespace bench {

namespace {

constexpr std::chrono::milliseconds kQuiet{20};

double milliseconds(std::chrono::duration<double> d) { return d.count() * 1000.0; }

std::string millisecondsText(double ms) { return format(ms, 3, "ms"); }

// Ends a game session at the town square, as a player would.
void quitFromTown(PtySession& session) {
  session.send("q");
  if (const int status = session.waitForExit(std::chrono::seconds(20)); status != 0) {
    throw std::runtime_error("the game ended with status " + std::to_string(status));
  }
}

// The same in a fresh game folder made under `base`.
GameLatency gameKeyToScreenUnder(const std::filesystem::path& game, const std::filesystem::path& base, int keys) {
  const TemporaryFolder folder(base, "latency-");
  prepareSavedToday(folder.path());
  return gameKeyToScreen(game, folder.path(), keys);
}

// The reference goes round the same two screens, a full redraw per key;
// before each stats screen it saves the game's two files the classic safe
// way (write, fsync, rename, fsync the folder), so that its keys are saving
// and non-saving in turn like the game's.
struct ReferenceLatency {
  std::vector<double> all;
  std::vector<double> saving;
  std::vector<double> plain;
};

ReferenceLatency referenceKeyToScreen(const std::vector<Frame>& frames, const std::filesystem::path& base, int keys) {
  const TemporaryFolder folder(base, "latency-");
  prepareSavedToday(folder.path());
  ReferenceLatency reference;
  writeFrames(folder.path() / "two.screens", frames);
  PtySession session({referenceProgram().string(), "--cycle", "--save-in", folder.path().string(),
                      (folder.path() / "two.screens").string()},
                     folder.path());
  Journey journey(session, kQuiet);
  journey.start("town square", frameShown(frames[0].screen));
  for (int i = 0; i < keys; ++i) {
    const Step& step = journey.step("next", "k", frameShown(frames[static_cast<std::size_t>((i + 1) % 2)].screen));
    const double ms = milliseconds(step.keyToLastByte);
    reference.all.push_back(ms);
    (i % 2 == 0 ? reference.saving : reference.plain).push_back(ms);
  }
  session.send("\x04");
  if (const int status = session.waitForExit(std::chrono::seconds(5)); status != 0) {
    throw std::runtime_error("the reference program ended with status " + std::to_string(status));
  }
  return reference;
}

// The median and the 90th percentile of a kind of key, each a line.
void addSpread(Report& report, const std::string& name, const std::vector<double>& values, const Spread& reference,
               const std::string& ninetiethGoal = "", std::optional<bool> holds = std::nullopt) {
  const Spread spread = spreadOf(values);
  report.add({name + ", median", millisecondsText(spread.median), millisecondsText(reference.median), "", std::nullopt});
  report.add({name + ", 90th percentile", millisecondsText(spread.ninetieth), millisecondsText(reference.ninetieth),
              ninetiethGoal, holds});
}

// A folder that holds many files besides the game's (10,000; a short run
// makes fewer): a saving key must cost the same there.
void fillWithOtherFiles(const std::filesystem::path& folder, int count) {
  for (int i = 0; i < count; ++i) {
    const std::filesystem::path file = folder / ("other-" + std::to_string(i) + ".txt");
    std::FILE* out = std::fopen(file.c_str(), "w");
    if (out == nullptr || std::fputs("not the game's\n", out) < 0 || std::fclose(out) != 0) {
      throw std::runtime_error("cannot write " + file.string());
    }
  }
}

}  // namespace

GameLatency gameKeyToScreen(const std::filesystem::path& game, const std::filesystem::path& folder, int keys,
                            bool recorded, const std::vector<std::string>& arguments) {
  GameLatency latency;
  latency.frames.resize(2);
  std::vector<std::string> command = {game.string()};
  command.insert(command.end(), arguments.begin(), arguments.end());
  if (recorded) command.push_back("--record=" + (folder / "latency.rec").string());
  PtySession session(command, folder);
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
  report.note("screen's last byte. \"v\" saves both files before it draws the stats screen (a saving key); the key");
  report.note("back to the town square saves nothing. The reference (C, curses) redraws the same two screens per key");
  report.note("and, before its stats screen, saves the same two files the classic safe way (each written to a");
  report.note("temporary file, fsync, rename; then fsync of the folder): the saving rows set the game beside that.");

  const GameLatency onDisk = gameKeyToScreenUnder(*game, options.diskFolder, keys);
  const ReferenceLatency reference = referenceKeyToScreen(onDisk.frames, options.diskFolder, keys);
  const Spread ref = spreadOf(reference.all);
  const Spread refSaving = spreadOf(reference.saving);
  const Spread refPlain = spreadOf(reference.plain);
  const Spread all = spreadOf(onDisk.all);
  report.add({"key to screen, median", millisecondsText(all.median), millisecondsText(ref.median), "", std::nullopt});
  report.add({"key to screen, 90th percentile", millisecondsText(all.ninetieth), millisecondsText(ref.ninetieth),
              "<= 2 ms", all.ninetieth <= 2.0});
  const std::string disk = " on " + fileSystemName(options.diskFolder);
  const Spread saving = spreadOf(onDisk.toStats);
  addSpread(report, "saving key" + disk, onDisk.toStats, refSaving, "<= 2 ms", saving.ninetieth <= 2.0);
  addSpread(report, "non-saving key" + disk, onDisk.toTown, refPlain);

  // What a recording costs: the same keys with --record, the recording on
  // the same disk (written at every key, flushed only at the end). Its own
  // goal is figure 9's; this shows it beside the whole way to the screen.
  {
    const TemporaryFolder folder(options.diskFolder, "latency-");
    prepareSavedToday(folder.path());
    const GameLatency recordedKeys = gameKeyToScreen(*game, folder.path(), keys, true);
    const Spread recorded = spreadOf(recordedKeys.all);
    report.add({"key to screen while recording, median", millisecondsText(recorded.median),
                "unrecorded " + millisecondsText(all.median), "", std::nullopt});
    report.add({"key to screen while recording, 90th percentile", millisecondsText(recorded.ninetieth),
                "unrecorded " + millisecondsText(all.ninetieth), "", std::nullopt});
    const Spread recordedSaving = spreadOf(recordedKeys.toStats);
    report.add({"saving key while recording, median", millisecondsText(recordedSaving.median),
                "unrecorded " + millisecondsText(saving.median), "<= 1.1 x unrecorded",
                recordedSaving.median <= 1.1 * saving.median});
  }

  // What the saves cost without a disk: the same keys with the game folder in
  // memory.
  if (onTmpfs("/dev/shm")) {
    const GameLatency inMemory = gameKeyToScreenUnder(*game, "/dev/shm", keys);
    const Spread savingInMemory = spreadOf(inMemory.toStats);
    const Spread plainInMemory = spreadOf(inMemory.toTown);
    addSpread(report, "saving key on tmpfs", inMemory.toStats, ref, "<= 1.5 x non-saving",
              savingInMemory.ninetieth <= 1.5 * plainInMemory.ninetieth);
    addSpread(report, "non-saving key on tmpfs", inMemory.toTown, ref);
  } else {
    report.note("no tmpfs at /dev/shm: the keys on tmpfs are not measured");
  }

  // A folder with many other files, beside an empty one, in turns so that a
  // slow spell of the disk falls on both alike.
  const int otherFiles = options.shortRun ? 1'000 : 10'000;
  report.section("2. Saving key in a folder with " + std::to_string(otherFiles) +
                 " other files, beside the same folder without them (" + fileSystemName(options.diskFolder) + ")");
  const int turns = options.shortRun ? 1 : 4;
  GameLatency empty;
  GameLatency crowded;
  {
    const TemporaryFolder emptyFolder(options.diskFolder, "empty-");
    const TemporaryFolder crowdedFolder(options.diskFolder, "crowded-");
    prepareSavedToday(emptyFolder.path());
    prepareSavedToday(crowdedFolder.path());
    fillWithOtherFiles(crowdedFolder.path(), otherFiles);
    for (int turn = 0; turn < turns; ++turn) {
      empty.add(gameKeyToScreen(*game, emptyFolder.path(), keys / turns));
      crowded.add(gameKeyToScreen(*game, crowdedFolder.path(), keys / turns));
    }
  }
  const Spread inEmpty = spreadOf(empty.toStats);
  const Spread inCrowded = spreadOf(crowded.toStats);
  report.add({"saving key, " + std::to_string(otherFiles) + " other files, median", millisecondsText(inCrowded.median),
              "empty folder " + millisecondsText(inEmpty.median), "<= 1.1 x empty folder",
              inCrowded.median <= 1.1 * inEmpty.median});
  report.add({"saving key, " + std::to_string(otherFiles) + " other files, 90th", millisecondsText(inCrowded.ninetieth),
              "empty folder " + millisecondsText(inEmpty.ninetieth), "", std::nullopt});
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

  // The same start in a folder of many other files, beside an empty one, in
  // turns: the start looks through the folder only when a save was cut
  // short, so the other files must cost it nothing.
  const int otherFiles = options.shortRun ? 1'000 : 10'000;
  const TemporaryFolder emptyFolder(options.diskFolder, "start-empty-");
  const TemporaryFolder crowdedFolder(options.diskFolder, "start-crowded-");
  prepareSavedToday(emptyFolder.path());
  prepareSavedToday(crowdedFolder.path());
  fillWithOtherFiles(crowdedFolder.path(), otherFiles);
  const auto startIn = [&](const std::filesystem::path& where) {
    PtySession session({game->string()}, where);
    Journey journey(session, kQuiet);
    const double ms = milliseconds(journey.start("weather", weatherShown()).keyToLastByte);
    journey.step("stats", " ", statsShown());
    journey.step("town square", " ", townSquareShown());
    quitFromTown(session);
    return ms;
  };
  std::vector<double> inEmpty;
  std::vector<double> inCrowded;
  for (int i = 0; i < starts; ++i) {
    inEmpty.push_back(startIn(emptyFolder.path()));
    inCrowded.push_back(startIn(crowdedFolder.path()));
  }
  const Spread empty = spreadOf(inEmpty);
  const Spread crowded = spreadOf(inCrowded);
  report.add({"start-up, " + std::to_string(otherFiles) + " other files, median", millisecondsText(crowded.median),
              "empty folder " + millisecondsText(empty.median), "<= 1.1 x empty folder",
              crowded.median <= 1.1 * empty.median});
}

}  // namespace bench
