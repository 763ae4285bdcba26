// The system calls of a saving key: the game at the town square under
// strace -f, "v" typed (the stats screen saves both files before it draws),
// and the calls between the read of that key and the stats screen's write,
// printed once as strace shows them, so that a change in the save shows. The
// flushes, renames and folder listings among them are counted.
#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "figures.h"
#include "game_folder.h"
#include "journey.h"
#include "programs.h"
#include "screen_tests.h"

namespace bench {

namespace {

constexpr std::array<std::string_view, 4> kFlushes{"fsync", "fdatasync", "syncfs", "sync_file_range"};
constexpr std::array<std::string_view, 3> kRenames{"rename", "renameat", "renameat2"};
constexpr std::array<std::string_view, 2> kListings{"getdents", "getdents64"};

// "PID name(arguments) = result" -> "name(arguments) = result"; strace pads
// the PID with blanks.
std::string_view withoutPid(std::string_view line) {
  line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
  const auto blank = line.find(' ');
  if (blank != std::string_view::npos && std::all_of(line.begin(), line.begin() + static_cast<long>(blank), ::isdigit)) {
    line.remove_prefix(blank);
    line.remove_prefix(std::min(line.size(), line.find_first_not_of(' ')));
  }
  return line;
}

std::string_view nameOf(std::string_view call) { return call.substr(0, call.find('(')); }

bool onTerminal(std::string_view call) {
  const auto open = call.find('(');
  return open != std::string_view::npos && call.substr(open, 20).find("</dev/pts/") != std::string_view::npos;
}

// The calls from the read of the key to the first write to the terminal.
std::vector<std::string> callsOfTheKey(const std::filesystem::path& log, const std::string& folder) {
  std::ifstream in(log);
  if (!in) throw std::runtime_error("strace wrote no log at " + log.string());
  std::vector<std::string> calls;
  bool inKey = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::string_view call = withoutPid(line);
    const std::string_view name = nameOf(call);
    if (!inKey) {
      inKey = name == "read" && onTerminal(call) && call.find("\"v\"") != std::string_view::npos;
      continue;
    }
    if ((name == "write" || name == "writev") && onTerminal(call)) return calls;
    std::string shown(call);
    for (auto at = shown.find(folder); at != std::string::npos; at = shown.find(folder)) shown.replace(at, folder.size(), "DIR");
    calls.push_back(shown);
  }
  throw std::runtime_error("the trace at " + log.string() + " shows no saving key and its screen");
}

long countOf(const std::vector<std::string>& calls, const auto& names) {
  return std::count_if(calls.begin(), calls.end(), [&](const std::string& call) {
    return std::find(names.begin(), names.end(), nameOf(call)) != names.end();
  });
}

}  // namespace

void measureSaveCalls(const Options& options, Report& report) {
  report.section("7. The system calls of a saving key (strace -f -y; the game at the town square, \"v\"; DIR: its folder on " +
                 fileSystemName(options.diskFolder) + ")");
  const auto game = gameProgram();
  if (!game) {
    report.note("skipped: this build has no terminal device, so no game program to run");
    return;
  }
  const auto strace = tool("strace");
  if (!strace) {
    report.note("skipped: strace is not installed (scripts/install-deps.sh installs it for make bench)");
    return;
  }
  const TemporaryFolder folder(options.diskFolder, "calls-");
  const TemporaryFolder logs(options.diskFolder, "calls-log-");
  prepareSavedToday(folder.path());
  const std::filesystem::path log = logs.path() / "strace.log";
  {
    PtySession session({strace->string(), "-f", "-y", "-s", "24", "-e", "signal=none", "-o", log.string(), game->string()},
                       folder.path());
    Journey journey(session, std::chrono::milliseconds(50));
    journey.start("weather", weatherShown());
    journey.step("stats", " ", statsShown());
    journey.step("town square", " ", townSquareShown());
    journey.step("stats", "v", statsShown());
    journey.step("town square", " ", townSquareShown());
    session.send("q");
    if (const int status = session.waitForExit(std::chrono::seconds(20)); status != 0) {
      throw std::runtime_error("the game under strace ended with status " + std::to_string(status));
    }
  }
  const std::vector<std::string> calls = callsOfTheKey(log, std::filesystem::canonical(folder.path()).string());
  for (const std::string& call : calls) report.note(call.size() > 150 ? call.substr(0, 147) + "..." : call);
  report.add({"system calls of a saving key", std::to_string(calls.size()), "", "", std::nullopt});
  report.add({"flushes per save (both files)", std::to_string(countOf(calls, kFlushes)), "", "1 (the commit record's)",
              countOf(calls, kFlushes) == 1});
  report.add({"renames per save", std::to_string(countOf(calls, kRenames)), "", "", std::nullopt});
  report.add({"folder listing calls (getdents) per save", std::to_string(countOf(calls, kListings)), "", "none",
              countOf(calls, kListings) == 0});
}

}  // namespace bench
