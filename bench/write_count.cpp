/*
 * Wraps a command so that its system calls are logged, then reads such a log line by line to count
 * how often the program writes to its terminal between waits. tracedCommand only builds the
 * argument list; the command must have run before countTerminalWrites opens the log. The stream
 * overload does the counting, and the path overload adds the errors for a log that cannot be
 * opened or shows no frame.
 */
#include "write_count.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

namespace bench {

namespace {

// A call added to this list or the next must also go into the trace filter of tracedCommand, or it
// never reaches the log.
constexpr std::array<std::string_view, 3> kWrites{"write", "writev", "pwrite64"};
constexpr std::array<std::string_view, 7> kWaits{"poll", "ppoll", "select", "pselect6", "epoll_wait", "epoll_pwait",
                                                 "read"};

bool isOneOf(std::string_view name, const auto& names) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::vector<std::string> tracedCommand(const std::filesystem::path& strace, const std::filesystem::path& log,
                                       const std::vector<std::string>& command) {
  // The -y option prints the path behind each descriptor, by which the counting recognises a
  // terminal.
  std::vector<std::string> traced{strace.string(), "-f", "-y", "-e",
                                  "trace=write,writev,pwrite64,read,poll,ppoll,select,pselect6,epoll_wait,epoll_pwait",
                                  "-e", "signal=none", "-o", log.string()};
  traced.insert(traced.end(), command.begin(), command.end());
  return traced;
}

WriteCount countTerminalWrites(const std::filesystem::path& log) {
  std::ifstream in(log);
  if (!in) throw std::runtime_error("no trace written at " + log.string());
  const WriteCount count = countTerminalWrites(in);
  if (count.frames == 0) throw std::runtime_error("the trace at " + log.string() + " shows no frame");
  return count;
}

WriteCount countTerminalWrites(std::istream& in) {
  WriteCount count;
  long inFrame = 0;
  std::string line;
  while (std::getline(in, line)) {
    // "PID name(fd</path>, ...) = result", the PID padded with blanks
    std::string_view rest(line);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    const auto blank = rest.find(' ');
    if (blank == std::string_view::npos) continue;
    rest.remove_prefix(blank);
    rest.remove_prefix(std::min(rest.size(), rest.find_first_not_of(' ')));
    const auto open = rest.find('(');
    if (open == std::string_view::npos) continue;
    const std::string_view name = rest.substr(0, open);
    // Only the first argument is searched, so written text that happens to hold the path cannot
    // match: write(1</dev/pts/3>, "x", 1) gives 1</dev/pts/3>.
    const std::string_view first = rest.substr(open + 1, rest.find_first_of(",)", open) - open - 1);
    const bool onTerminal = first.find("</dev/pts/") != std::string_view::npos;
    const auto result = rest.rfind(") = ");
    // In "poll(..., 1, 0) = 0" the three characters before the last ") = " are ", 0"; a time of
    // 100 leaves "100" there and counts as a wait.
    const bool noTime = name == "poll" && result != std::string_view::npos && result >= 3 &&
                        rest.substr(result - 3, 3) == ", 0";
    if (isOneOf(name, kWrites) && onTerminal) {
      ++inFrame;
    } else if (isOneOf(name, kWaits) && (name != "read" || onTerminal) && !noTime) {
      // Waits in a row close one frame only: three writes, two waits, one write and a wait give 2
      // frames, 4 writes, 1 frame with more writes and a most of 3.
      if (inFrame > 0) {
        ++count.frames;
        count.writes += inFrame;
        if (inFrame > 1) ++count.framesWithMoreWrites;
        count.mostWritesInAFrame = std::max(count.mostWritesInAFrame, inFrame);
      }
      inFrame = 0;
    }
  }
  count.writesAtTheEnd = inFrame;
  return count;
}

}  // namespace bench
