// The program entry: reads the command line, then plays the game in its
// folder or plays a recording (launch/play.h).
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
  if (options.help) {
    std::fputs(launch::helpText().c_str(), stdout);
    return 0;
  }
  if (options.version) {
    std::printf("mossglen %s\n", MOSSGLEN_VERSION);
    return 0;
  }
  const bool recordingPlayed = options.recording && options.recording->mode != launch::Options::Recording::Mode::Record;
  return recordingPlayed ? launch::playRecording(*options.recording) : launch::playGame(options);
}
