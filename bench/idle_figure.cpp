// Idle: the game waiting at the town square on a pseudo-terminal, its CPU
// time and wake-ups over the wait read from /proc, beside the reference
// curses program waiting for a key on the same screen.
#include <stdexcept>

#include "figures.h"
#include "game_folder.h"
#include "journey.h"
#include "process_stats.h"
#include "programs.h"
#include "screen_tests.h"

namespace bench {

namespace {

struct Idle {
  double cpuTicks = 0;     // utime + stime, in seconds
  double cpuSeconds = 0;   // schedstat, to the nanosecond
  long wakeUps = 0;        // voluntary context switches
  std::size_t bytes = 0;   // written to the terminal meanwhile
};

// Waits `seconds` at the screen the session shows now.
Idle idleAt(PtySession& session, int seconds) {
  session.readFor(std::chrono::milliseconds(500));  // let it settle
  const ProcessTimes before = processTimes(session.pid());
  const Output output = session.readFor(std::chrono::seconds(seconds));
  const ProcessTimes after = processTimes(session.pid());
  return {after.cpuSeconds - before.cpuSeconds, after.runSeconds - before.runSeconds,
          after.voluntarySwitches - before.voluntarySwitches, output.bytes.size()};
}

std::string describe(const Idle& idle) {
  return format(idle.cpuSeconds, 4, "s") + " CPU (" + format(idle.cpuTicks, 2, "s") + " in clock ticks), " +
         std::to_string(idle.wakeUps) + " wake-ups, " + std::to_string(idle.bytes) + " bytes written";
}

}  // namespace

void measureIdle(const Options& options, Report& report) {
  const int seconds = options.shortRun ? 2 : 10;
  report.section("4. Idle: " + std::to_string(seconds) + " s waiting at the town square (pty, /proc/PID/stat, status, schedstat)");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
  const TemporaryFolder folder(options.diskFolder, "idle-");
  prepareSavedToday(folder.path());

  Idle measured;
  std::vector<Frame> town(1);
  {
    PtySession session({game->string()}, folder.path());
    Journey journey(session, std::chrono::milliseconds(20));
    journey.start("weather", weatherShown());
    journey.step("stats", " ", statsShown());
    town[0] = journey.step("town square", " ", townSquareShown()).frame;
    measured = idleAt(session, seconds);
    session.send("q");
    if (const int status = session.waitForExit(std::chrono::seconds(20)); status != 0) {
      throw std::runtime_error("the game ended with status " + std::to_string(status));
    }
  }
  Idle reference;
  {
    writeFrames(folder.path() / "town.screens", town);
    PtySession session({referenceProgram().string(), (folder.path() / "town.screens").string()}, folder.path());
    session.readUntil(frameShown(town[0].screen), std::chrono::milliseconds(20), std::chrono::seconds(5));
    reference = idleAt(session, seconds);
    session.send("k");
    session.waitForExit(std::chrono::seconds(5));
  }
  report.note("game: " + describe(measured));
  report.note("reference (curses waiting in getch): " + describe(reference));
  report.add({"CPU time while idle", format(measured.cpuSeconds, 4, "s"), format(reference.cpuSeconds, 4, "s"),
              "<= 0.01 s", measured.cpuSeconds <= 0.01 && measured.cpuTicks <= 0.01});
  report.add({"wake-ups while idle", std::to_string(measured.wakeUps), std::to_string(reference.wakeUps),
              "<= 1 per second (" + std::to_string(seconds) + ")", measured.wakeUps <= seconds});
}

}  // namespace bench
