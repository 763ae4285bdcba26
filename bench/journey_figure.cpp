// Bytes to the terminal: the game played on a pseudo-terminal along a
// journey through creation and every kind of place, each screen change's
// bytes counted beside the cells it changed on the screen a terminal shows,
// and the same screens replayed by the reference curses program. The same
// journey under strace counts the writes of each frame. The journey's peak
// resident memory is read before it ends.
#include <algorithm>
#include <cstdio>
#include <optional>
#include <stdexcept>

#include "console/model/console.h"
#include "console/model/scripted_device.h"
#include "figures.h"
#include "game/dispatcher.h"
#include "game/game.h"
#include "game_folder.h"
#include "journey.h"
#include "process_stats.h"
#include "screen_tests.h"
#include "programs.h"
#include "write_count.h"

namespace bench {

namespace {

const ScreenTest kTown = townSquareShown();
const ScreenTest kStats = statsShown();
const ScreenTest kWeather = weatherShown();

// Types the text one character per step, so each echo is a frame of its own. For "100" with
// nothing before it, the row must end with "1", then "10", then "100".
void typeLine(Journey& journey, const std::string& label, const std::string& text, int row, const std::string& before) {
  for (std::size_t i = 1; i <= text.size(); ++i) {
    journey.step(label, text.substr(i - 1, 1), rowEndsWith(row, before + text.substr(0, i)));
  }
}

// A first start: creation, the weather and stats screens, the town square,
// and quitting.
void creation(Journey& journey) {
  journey.start("start: Ya wanna play?", shows("Press a key, bub>"));
  journey.step("name entry", "y", shows("What's your name bub?"));
  // The row must end with "bub? W" first and with "bub? Wanderer" after the eighth step; the
  // prompt's tail keeps a match from starting in the middle of other text.
  typeLine(journey, "name typed", "Wanderer", 10, "bub? ");
  journey.step("name confirmation", "\r", shows("Are you sure?"));
  journey.step("sex choice", "y", shows("(F/M)"));
  // The roll is complete with its last value, the armor class.
  journey.step("attribute roll", "m", [](const emulator::Screen& s) {
    const std::string row = s.rowText(15);
    // The label alone would pass before its number is drawn, so the row must also end in a digit.
    // Should more digits follow, the journey's quiet period waits for them.
    return row.find("AC") != std::string::npos && !row.empty() && row.back() >= '0' && row.back() <= '9';
  });
  journey.step("weather", "y", kWeather);
  journey.step("stats", " ", kStats);
  journey.step("town square", " ", kTown);
}

// Quitting: the farewell. After its pause come the last line and the end of
// the program with no wait between them, so they are counted apart.
void quit(Journey& journey) {
  // Some text on row 1 is enough; the test does not ask which.
  journey.step("departure", "q", [](const emulator::Screen& s) { return !s.rowText(1).empty(); });
}

// A start with the saved character, then the places: the town square's
// redraw, the stats, a fight, the bank, the weapon shop, the training
// grounds.
void places(Journey& journey) {
  journey.start("start: weather", kWeather);
  // The labels are also keys: checkAgainstModel looks up "stats", "bank", "weapon shop" and
  // "training grounds" by exact name, so renaming one here makes that check throw.
  journey.step("stats", " ", kStats);
  journey.step("town square", " ", kTown);
  // measureJourney picks this step out by the word "redraw" in its label and judges the game's
  // redraw by it, so no other label may hold that word.
  journey.step("town square \"?\" redraw", "?", unchanged());
  journey.step("stats", "v", kStats);
  journey.step("town square", " ", kTown);

  // A fight: the monster falls to one hit (80 in 100); after a miss the
  // character runs.
  const ScreenTest encounter = shows("un away while you can");
  const ScreenTest victory = both(shows("You have killed"), shows("<MORE>"));
  const ScreenTest fightScreen = both(rowHas(4, "'s Hit Points:"), rowHas(9, "What do ya do?"));
  journey.step("encounter", "f", encounter);
  journey.step("fight screen", "f", fightScreen);
  // Either outcome ends the wait: a hit leaves row 4 ending in "damage!", a miss puts "misses!" on
  // it.
  journey.step("exchange", "a", either(rowEndsWith(4, "damage!"), rowHas(4, "misses!")));
  // No key is sent: the screen moves on by itself, to the victory text or back to the fight
  // screen.
  journey.step("after the exchange's pause", "", either(victory, fightScreen));
  // A victory adds one step, which leads to a new encounter; after a miss the fight screen is
  // still up. Both take "r" next. Two runs of this journey can therefore differ in their number of
  // steps.
  if (victory(journey.screen())) journey.step("next encounter", " ", encounter);
  journey.step("town square", "r", kTown);

  // The bank: 100 in, 100 out.
  const ScreenTest bank = rowHas(10, "eave the bank");
  journey.step("bank", "b", bank);
  journey.step("deposit", "d", shows("(1 for all of it, 0 to abort)"));
  typeLine(journey, "amount typed", "100", 10, "");
  // Waiting for the prompt as well as the result means the space that follows is typed when the
  // game is ready for it.
  journey.step("deposit done", "\r", both(shows("Done!"), shows("<MORE>")));
  journey.step("bank", " ", bank);
  journey.step("withdrawal", "w", shows("(1 for all of it, 0 to abort)"));
  typeLine(journey, "amount typed", "100", 10, "");
  journey.step("withdrawal done", "\r", both(shows("Done!"), shows("<MORE>")));
  journey.step("bank", " ", bank);
  journey.step("town square", "l", kTown);

  // The weapon shop: sell the club, buy it back.
  const ScreenTest shop = rowHas(14, "eave the shop");
  journey.step("weapon shop", "w", shop);
  journey.step("sale offer", "s", shows("Deal? [Y/N]"));
  // This label comes back after the sale and after the purchase. A search for the first match gets
  // the shop as it was before either.
  journey.step("weapon shop", "y", shop);
  journey.step("catalog", "b", shows("Which one do you want? (X to exit)"));
  journey.step("confirmation", "a", shows("? [Y/N]"));
  journey.step("weapon shop", "y", shop);
  journey.step("town square", "l", kTown);

  // The training grounds: ask for a raise.
  const ScreenTest grounds = rowHas(13, "eave this joint");
  journey.step("training grounds", "t", grounds);
  journey.step("shortfall", "a", both(shows("You need about"), shows("<MORE>")));
  journey.step("training grounds", " ", grounds);
  journey.step("town square", "l", kTown);
}

// One run of the game program: `prepare` fills an empty folder before the start, and `play` drives
// the screens. `play` must stop at the town square without quitting, because the memory is read
// there and "q" is typed afterwards.
struct Part {
  std::string name;
  void (*prepare)(const std::filesystem::path&);
  void (*play)(Journey&);
};

// The order matters: the model check and the memory figures take the last part as the places
// journey, and results are matched to parts by index.
const Part kParts[] = {
    {"first start, creation", prepareNewGame, creation},
    {"second start, the places", prepareSavedToday, places},
};

// What is left of a run once its process and folder are gone. `endBytes` is what came after the
// departure screen; it belongs to no step and stays out of the totals.
struct PlayedPart {
  std::vector<Step> steps;
  std::size_t peakResidentKiB = 0;
  ProcessMemory memory;  // before quitting
  std::size_t endBytes = 0;
};

// Plays one part on a terminal, from a fresh game folder, to the end of the
// program.
PlayedPart play(const Part& part, const std::filesystem::path& base, const std::vector<std::string>& command,
                std::chrono::milliseconds quiet) {
  // Declared before the session, so it is destroyed after it, and the program's folder lasts as
  // long as the session does.
  const TemporaryFolder folder(base, "journey-");
  part.prepare(folder.path());
  PtySession session(command, folder.path());
  Journey journey(session, quiet);
  part.play(journey);
  PlayedPart played;
  // Read while the game still waits at the town square; once it has exited, /proc no longer gives
  // these figures.
  played.peakResidentKiB = processTimes(session.pid()).peakResidentKiB;
  played.memory = processMemory(session.pid());
  quit(journey);
  Output last;
  // The output that arrives up to the exit is gathered in `last`, apart from the departure step.
  if (const int status = session.waitForExit(std::chrono::seconds(20), &last); status != 0) {
    throw std::runtime_error("the game ended with status " + std::to_string(status));
  }
  if (!session.screen().contains("RETURNING TO THE MUNDANE WORLD...")) {
    throw std::runtime_error("the last screen is not readable after the end:\n" + session.screen().text());
  }
  // Copied after quit(), so the departure is among the steps and is replayed and counted like the
  // others.
  played.steps = journey.steps();
  played.endBytes = last.bytes.size();
  return played;
}

// The screens the terminal showed must read as the game's own screen model
// shows them: the same start with the sample character on the scripted
// device, through screens that draw nothing random.
int checkAgainstModel(const std::vector<Step>& places) {
  struct Visit {
    std::string_view keys;  // from the screen before to this one
    std::string_view label;
  };
  // The keys run " ", " ", "b", "l", "w", "l", "t", counted from 0. Screen 0 is the weather, so
  // the stats are screen 1, the bank 3, the weapon shop 5 and the training grounds 7; the even
  // ones between are the town square.
  constexpr Visit kVisits[] = {
      {" ", "stats"}, {" b", "bank"}, {"lw", "weapon shop"}, {"lt", "training grounds"}};
  console::FakeClock clock(12 * 360000, "03-07-2025");
  const TemporaryFolder folder(programFolder(), "model-");
  // The saved date is the fake clock's own, so the game starts at the weather screen and the count
  // of screens holds.
  prepareSavedGame(folder.path(), clock.dateText());
  console::ScriptedDevice device(&clock);
  console::Console console(device, clock);
  save::GameFiles files(folder.path());
  game::Game game(console, files);
  int checked = 0;
  // All keys are queued before the game runs, since runScreens takes them in one go.
  for (const Visit& visit : kVisits) device.type(visit.keys);
  device.type("l");  // the key the last screen waits for
  device.recordScreens(true);
  try {
    game::runScreens(game);
  } catch (const console::InputClosed&) {
  }
  // Screen i is the one that waited for key i.
  std::size_t wait = 0;
  for (const Visit& visit : kVisits) {
    wait += visit.keys.size();
    // at() throws if the game stopped before reaching this screen, so a short run cannot pass as a
    // match.
    const std::string model = device.recordedScreens().at(wait).text();
    // The first step with the label is taken, which for the bank is the one before the deposit.
    const auto step = std::find_if(places.begin(), places.end(), [&](const Step& s) { return s.label == visit.label; });
    if (step == places.end()) throw std::runtime_error("the journey has no " + std::string(visit.label) + " screen");
    const std::string shown = emulator::Screen::textOf(cellsOf(step->frame.screen));
    if (shown != model) {
      throw std::runtime_error("the terminal showed the " + std::string(visit.label) + " screen as\n" + shown +
                               "\nbut the game's model holds\n" + model);
    }
    ++checked;
  }
  return checked;
}

std::string describe(const emulator::OutputKinds& k) {
  if (k.printed + k.erases + k.attributes + k.moves + k.modes + k.queries == 0) return "nothing";
  std::string text;
  const auto add = [&text](long n, const char* what) {
    // Kinds that did not occur are left out, and the comma comes before every entry but the first:
    // 2 moves and 5 characters give "2 cursor moves, 5 characters".
    if (n > 0) text += (text.empty() ? "" : ", ") + std::to_string(n) + " " + what;
  };
  add(k.moves, "cursor moves");
  add(k.printed, "characters");
  add(k.attributes, "colour changes");
  add(k.erases, "erases");
  add(k.modes, "mode changes");
  add(k.queries, "queries");
  return text;
}

// The journey again under strace, and the reference's replay of its frames:
// the writes to the terminal in each frame.
void countWrites(const Options& options, const std::filesystem::path& game, const std::filesystem::path& strace,
                 const std::vector<PlayedPart>& played, Report& report) {
  // The same frames from the reference, under strace too.
  WriteCount gameWrites;
  WriteCount referenceWrites;
  const auto add = [](WriteCount& total, const WriteCount& count) {
    total.frames += count.frames;
    total.writes += count.writes;
    total.framesWithMoreWrites += count.framesWithMoreWrites;
    // The one field that is not a sum: parts with at most 1 and 3 writes in a frame give 3
    // together, not 4.
    total.mostWritesInAFrame = std::max(total.mostWritesInAFrame, count.mostWritesInAFrame);
    total.writesAtTheEnd += count.writesAtTheEnd;
  };
  for (std::size_t p = 0; p < std::size(kParts); ++p) {
    const TemporaryFolder logs(options.diskFolder, "trace-");
    const std::filesystem::path log = logs.path() / "game.log";
    // Played for its log alone; the returned steps are dropped. The quiet period is 100 ms, not
    // the 30 of the plain run, because strace slows the program and can spread a screen's bytes
    // out.
    play(kParts[p], options.diskFolder, tracedCommand(strace, log, {game.string()}), std::chrono::milliseconds(100));
    add(gameWrites, countTerminalWrites(log));
    const std::filesystem::path referenceLog = logs.path() / "reference.log";
    std::vector<Frame> frames;
    // These frames come from the earlier run without strace, not from the one just traced. If the
    // fight went differently, the two programs' frame counts differ too, which is why writes are
    // compared per frame.
    for (const Step& step : played[p].steps) frames.push_back(step.frame);
    replayFrames(referenceProgram(), logs.path(), frames,
                 [&](std::vector<std::string> command) { return tracedCommand(strace, referenceLog, command); });
    add(referenceWrites, countTerminalWrites(referenceLog));
  }
  const auto perFrame = [](const WriteCount& c) {
    // The floor of 1 avoids a division by zero when a log holds no wait. 4 writes in 2 frames
    // print as 2.00; writes after the last wait are not among them.
    return format(static_cast<double>(c.writes) / static_cast<double>(std::max(1L, c.frames)), 2, "");
  };
  report.note("a frame: what a program writes between two waits for input; the game: " + std::to_string(gameWrites.frames) +
              " frames, at most " + std::to_string(gameWrites.mostWritesInAFrame) + " writes in one, " +
              std::to_string(gameWrites.writesAtTheEnd) + " writes after its last wait (last line, terminal restored)");
  report.note("the reference: " + std::to_string(referenceWrites.frames) + " frames, at most " +
              std::to_string(referenceWrites.mostWritesInAFrame) + " writes in one");
  report.add({"writes per mirrored frame", perFrame(gameWrites), perFrame(referenceWrites) + " (curses replay)", "1",
              gameWrites.framesWithMoreWrites == 0});
}

}  // namespace

// Plays and replays every part first, then prints the table, then judges the totals. The strace
// pass and the memory section reuse the same results, so the game is played again for the trace
// alone.
void measureJourney(const Options& options, Report& report) {
  report.section("1. Bytes to the terminal along a journey (pty, TERM=xterm-256color, 80x25)");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
  report.note("each screen change waited for by its last text, then 30 ms with no byte; changed cells counted on");
  report.note("the screen an xterm shows for the bytes (the reference replay checks that reading against curses)");

  std::vector<PlayedPart> played;
  std::vector<Replay> replays;
  for (const Part& part : kParts) {
    played.push_back(play(part, options.diskFolder, {game->string()}, std::chrono::milliseconds(30)));
    const TemporaryFolder folder(options.diskFolder, "replay-");
    std::vector<Frame> frames;
    for (const Step& step : played.back().steps) frames.push_back(step.frame);
    // Made from the same steps in the same order, so byte count i of a replay belongs to step i of
    // its part; the table relies on that.
    replays.push_back(replayFrames(referenceProgram(), folder.path(), frames));
  }

  std::printf("   %-30s %-6s %7s %7s %8s %9s\n", "screen change", "key", "bytes", "cells", "b/cell", "ref bytes");
  std::size_t bytes = 0;
  std::size_t referenceBytes = 0;
  long cells = 0;
  // Stays empty if no label matches, which is reported as an error after the table.
  std::optional<Step> redraw;
  std::size_t redrawReference = 0;
  for (std::size_t p = 0; p < played.size(); ++p) {
    std::printf("   -- %s\n", kParts[p].name.c_str());
    for (std::size_t i = 0; i < played[p].steps.size(); ++i) {
      const Step& step = played[p].steps[i];
      const std::size_t reference = replays[p].bytes[i];
      std::string key = step.keys == "\r" ? "Enter" : step.keys == " " ? "space" : step.keys;
      char ratio[16] = "-";
      // A step that changed no cell keeps the "-" and avoids dividing by zero; 120 bytes for 48
      // cells print as 2.50.
      if (step.frame.changedCells > 0) {
        std::snprintf(ratio, sizeof ratio, "%.2f",
                      static_cast<double>(step.frame.bytes) / static_cast<double>(step.frame.changedCells));
      }
      std::printf("   %-30s %-6s %7zu %7ld %8s %9zu\n", step.label.c_str(), key.c_str(), step.frame.bytes,
                  step.frame.changedCells, ratio, reference);
      bytes += step.frame.bytes;
      referenceBytes += reference;
      cells += step.frame.changedCells;
      if (step.label.find("redraw") != std::string::npos) {
        redraw = step;
        redrawReference = reference;
      }
    }
    std::printf("   %-30s %-6s %7zu   (not counted: last line, terminal restored, screen kept)\n",
                "departure's last line and end", "", played[p].endBytes);
  }
  std::fflush(stdout);
  report.note(std::to_string(checkAgainstModel(played.back().steps)) +
              " of the screens shown (stats, bank, weapon shop, training grounds) read as the game's screen model");

  if (!redraw) throw std::runtime_error("the journey has no town square redraw");
  // Three conditions make the target: no cell looks different, nothing but cursor moves was sent,
  // and at most one of them. A redraw of identical text would pass the first and fail the second.
  report.add({"town square \"?\" redraw (changes no cell)", std::to_string(redraw->frame.bytes) + " B",
              std::to_string(redrawReference) + " B", "at most a cursor move",
              redraw->frame.changedCells == 0 && redraw->kinds.onlyCursorMoves() && redraw->kinds.moves <= 1});
  report.note("the redraw sent: " + describe(redraw->kinds));
  // A ratio of the totals, not a mean of the lines, so large screens weigh more. The reference is
  // divided by the same cells, as it drew the same screens.
  const double perCell = static_cast<double>(bytes) / static_cast<double>(cells);
  const double referencePerCell = static_cast<double>(referenceBytes) / static_cast<double>(cells);
  report.add({"journey: bytes per changed cell", format(perCell, 2, "B"), format(referencePerCell, 2, "B"), "<= 3 B",
              perCell <= 3.0});
  report.add({"journey: bytes in all (" + std::to_string(cells) + " cells changed)", std::to_string(bytes) + " B",
              std::to_string(referenceBytes) + " B", "<= reference", bytes <= referenceBytes});

  report.section("1. Writes to the terminal per mirrored frame (the journey again, under strace -f)");
  const auto strace = tool("strace");
  if (!strace) {
    report.note("skipped: strace is not installed (scripts/install-deps.sh installs it for make bench)");
  } else {
    countWrites(options, *game, *strace, played, report);
  }

  // The last part on both sides, so the game's peak is set against the replay of its own frames.
  const std::size_t peak = played.back().peakResidentKiB;
  const std::size_t referencePeak = replays.back().peakResidentKiB;
  report.section("5. Memory of a real session (the places journey before quitting; the C reference after its replay)");
  report.note("VmHWM from /proc/PID/status; resident (Rss) and private dirty memory from /proc/PID/smaps_rollup.");
  report.note("Private dirty memory is what each more player adds: program text and libraries are shared.");
  // A reference peak of 4000 KiB would allow the game 6000.
  report.add({"peak resident memory", std::to_string(peak) + " KiB", std::to_string(referencePeak) + " KiB (curses replay)",
              "<= 1.5 x reference", static_cast<double>(peak) <= 1.5 * static_cast<double>(referencePeak)});
  const ProcessMemory& memory = played.back().memory;
  const ProcessMemory& referenceMemory = replays.back().memory;
  // The empty target and nullopt mark a figure that is shown without being judged.
  report.add({"resident memory (Rss)", std::to_string(memory.residentKiB) + " KiB",
              std::to_string(referenceMemory.residentKiB) + " KiB (curses replay)", "", std::nullopt});
  report.add({"private dirty memory", std::to_string(memory.privateDirtyKiB) + " KiB",
              std::to_string(referenceMemory.privateDirtyKiB) + " KiB (curses replay)", "", std::nullopt});
}

}  // namespace bench
