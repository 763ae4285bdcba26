// The program entry: reads the command line, then shows the help or the
// version, or plays the game in its folder or a recording (launch/play.h).
#include <cstdio>
#include <span>

#include "launch/command_line.h"
#include "launch/play.h"

int main(int argc, char** argv) {
  const std::span<const char* const> arguments(argc > 0 ? argv + 1 : argv,
                                               argc > 0 ? static_cast<std::size_t>(argc - 1) : 0U);
  const launch::ParsedCommandLine commandLine = launch::parseCommandLine(arguments);
  if (!commandLine.error.empty()) {
    std::fprintf(stderr, "mossglen: %s\n%s", commandLine.error.c_str(), launch::usageText().c_str());
    return 2;
  }
  const launch::Options& options = commandLine.options;
  if (options.help) return launch::showHelp();
  if (options.version) return launch::showVersion();
  const bool recordingPlayed = options.recording && options.recording->mode != launch::Options::Recording::Mode::Record;
  return recordingPlayed ? launch::playRecording(*options.recording) : launch::playGame(options);
}
