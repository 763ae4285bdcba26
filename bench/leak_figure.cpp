// Leaks: a real session on a pseudo-terminal under valgrind --leak-check=full
// (start, a few screens, quit), read from valgrind's log.
#include <fstream>
#include <regex>
#include <stdexcept>

#include "figures.h"
#include "game_folder.h"
#include "journey.h"
#include "programs.h"
#include "screen_tests.h"

namespace bench {

namespace {

// What readLog gathers from one log. The byte counts start at 0 and stay there if their line never
// appears, while errors starts at -1 so that a log without a summary can be told from one that
// reports 0 errors.
struct LeakSummary {
  long definitely = 0;
  long possibly = 0;
  long reachable = 0;
  long errors = -1;
  std::vector<std::string> lossRecords;  // the lines of each definite or possible loss
};

// Takes the first number that follows a colon and precedes "bytes", and drops its commas because
// std::stol would stop at one: "definitely lost: 1,234 bytes in 5 blocks" gives 1234. A line
// without such a number gives 0.
long bytesIn(const std::string& line) {
  static const std::regex number(R"(: *([0-9,]+) bytes)");
  std::smatch match;
  if (!std::regex_search(line, match, number)) return 0;
  std::string digits = match[1];
  std::erase(digits, ',');
  return std::stol(digits);
}

LeakSummary readLog(const std::filesystem::path& log) {
  std::ifstream in(log);
  if (!in) throw std::runtime_error("valgrind wrote no log at " + log.string());
  LeakSummary summary;
  bool inRecord = false;
  std::string line;
  while (std::getline(in, line)) {
    // Each line starts with "==PID== ".
    const auto start = line.find("== ");
    // For "==12== text" the search finds position 4, since the leading "==" has no space after it,
    // and the text begins at 7. A line with nothing after the prefix becomes empty, which is what
    // ends a loss record below.
    const std::string text = start == std::string::npos ? line : line.substr(start + 3);
    if (text.find("definitely lost:") != std::string::npos) summary.definitely = bytesIn(text);
    if (text.find("possibly lost:") != std::string::npos) summary.possibly = bytesIn(text);
    if (text.find("still reachable:") != std::string::npos) summary.reachable = bytesIn(text);
    if (text.find("ERROR SUMMARY:") != std::string::npos) {
      // std::stol skips the space after the colon and stops at the word that follows the number.
      summary.errors = std::stol(text.substr(text.find(':') + 1));
    }
    // These phrases open a single loss record; the totals matched above have a colon after "lost"
    // instead. The flag is set before the test below, so the opening line is kept too.
    if (text.find("are definitely lost in loss record") != std::string::npos ||
        text.find("are possibly lost in loss record") != std::string::npos) {
      inRecord = true;
    }
    if (inRecord) {
      if (text.empty()) {
        inRecord = false;
      } else {
        summary.lossRecords.push_back(text);
      }
    }
  }
  if (summary.errors < 0) throw std::runtime_error("valgrind's log has no summary: " + log.string());
  return summary;
}

}  // namespace

void measureLeaks(const Options& options, Report& report) {
  report.section("5. Leaks: a real session under valgrind --leak-check=full (start, stats, bank, quit; pty)");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
#ifdef GAME_SANITIZED
  report.note("skipped: this game is built with AddressSanitizer, which valgrind cannot run");
  return;
#endif
  const auto valgrind = tool("valgrind");
  if (!valgrind) {
    report.note("skipped: valgrind is not installed (scripts/install-deps.sh installs it for make bench)");
    return;
  }
  const TemporaryFolder folder(options.diskFolder, "leaks-");
  prepareSavedToday(folder.path());
  // The log goes to a file so that valgrind's messages stay out of the screens the journey waits
  // for.
  const std::filesystem::path log = folder.path() / "valgrind.log";
  {
    PtySession session({valgrind->string(), "--leak-check=full", "--show-leak-kinds=definite,possible",
                        "--log-file=" + log.string(), game->string()},
                       folder.path());
    // The program runs much slower under valgrind, so a screen needs a longer silence here than in
    // the timed figures before it counts as complete.
    Journey journey(session, std::chrono::milliseconds(100));
    journey.start("weather", weatherShown());
    journey.step("stats", " ", statsShown());
    journey.step("town square", " ", townSquareShown());
    journey.step("stats", "v", statsShown());
    journey.step("town square", " ", townSquareShown());
    journey.step("bank", "b", rowHas(10, "eave the bank"));
    journey.step("town square", "l", townSquareShown());
    journey.step("departure", "q", [](const emulator::Screen& s) { return !s.rowText(1).empty(); });
    // The log is read only after the process has ended, because valgrind writes its leak totals at
    // exit.
    if (const int status = session.waitForExit(std::chrono::seconds(60)); status != 0) {
      throw std::runtime_error("the game under valgrind ended with status " + std::to_string(status));
    }
  }
  const LeakSummary summary = readLog(log);
  report.note("still reachable at the end: " + std::to_string(summary.reachable) + " bytes; valgrind errors: " +
              std::to_string(summary.errors));
  report.add({"definitely lost", std::to_string(summary.definitely) + " B", "", "0 B", summary.definitely == 0});
  report.add({"possibly lost", std::to_string(summary.possibly) + " B", "", "0 B", summary.possibly == 0});
  // The limit counts lines, not records, so the last record shown may be cut off.
  for (std::size_t i = 0; i < summary.lossRecords.size() && i < 40; ++i) report.note(summary.lossRecords[i]);
}

}  // namespace bench
