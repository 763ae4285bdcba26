// The command line of the program: which options were given and what they
// ask for, or why the line was refused.
//
// Offered to: main and launch/play.h, which act on the options. Options are GNU style long
// options: `--name`, and for those that take a value `--name=VALUE` or
// `--name VALUE`; `--` ends the options. An option is added as a field of
// Options and one row of the table in command_line.cpp, with its line in
// the help text. A long option may be shortened to any prefix that starts no
// other option, as getopt_long allows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace launch {

struct Options {
  bool help = false;
  bool version = false;
  // Where to play; neither set plays in the current folder.
  std::optional<std::string> folder;  // --folder=DIR
  bool defaultFolder = false;         // --default-folder
  // Or in the game database: the player's files in the PostgreSQL database
  // the connection string names.
  std::optional<std::string> store;   // --store=URI
  std::optional<std::string> player;  // --player=NAME
  // --record=FILE records the game played; --replay, --check and --watch
  // play a recording and take no game folder.
  struct Recording {
    enum class Mode { Record, Replay, Check, Watch };
    Mode mode = Mode::Record;
    std::string file;
    bool operator==(const Recording&) const = default;
  };
  std::optional<Recording> recording;
  // --max-recording=BYTES: the recording stops (the game goes on) before it
  // would grow past this size; 0 sets no limit.
  std::uintmax_t maxRecording = 0;
  // --idle-limit=SECONDS: with no key for this long the game ends as if the
  // terminal hung up, keeping its last save; 0 sets no limit.
  long idleLimitSeconds = 0;
  // --take-over: when another game runs in the folder, ask whether to end
  // it (its last save stays) and play here instead.
  bool takeOver = false;
};

struct ParsedCommandLine {
  Options options;
  // Why the line was refused (the program then shows it with the usage line
  // and exits with status 2); empty when the line is fine.
  std::string error;
};

// Reads the arguments after the program name.
ParsedCommandLine parseCommandLine(std::span<const char* const> arguments);

// The usage lines, each ending in a line end.
const std::string& usageText();
// The text of --help, naming the folder that holds the new-game pair.
std::string helpText(const std::string& newGameFolder);
// The text of --version: the version, the copyright and the licence.
const std::string& versionText();

// The folder of the installed new-game pair, found from where the program
// is (the installed layout's path from the program's folder to the data),
// so that an install under any prefix names its own folder; the configured
// folder when none is there (a program run from its build folder).
std::string newGameFolder(const std::filesystem::path& program);

}  // namespace launch
