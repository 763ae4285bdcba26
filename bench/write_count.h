// Counting the program's writes to its terminal from a system call trace:
// a frame is whatever it writes between two waits for input (a poll with a
// time of 0, curses looking for typed-ahead keys, is not a wait), and each
// frame should go out in one write.
#pragma once

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace bench {

struct WriteCount {
  long frames = 0;              // stretches between two waits with a write to the terminal
  long writes = 0;              // writes to the terminal in those stretches
  long framesWithMoreWrites = 0;
  long mostWritesInAFrame = 0;
  long writesAtTheEnd = 0;      // after the last wait: the last frame and the terminal restored
};

// `command` run under strace, logging to `log`.
std::vector<std::string> tracedCommand(const std::filesystem::path& strace, const std::filesystem::path& log,
                                       const std::vector<std::string>& command);

// Reads a log written by that command; throws when it shows no frame.
WriteCount countTerminalWrites(const std::filesystem::path& log);
// The same, from the log's lines.
WriteCount countTerminalWrites(std::istream& log);

}  // namespace bench
