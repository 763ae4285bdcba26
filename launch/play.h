// Playing: the game in its game folder, or a recording played back.
//
// Offered to: main, which picks one from the command line. Each returns the
// program's exit status and says every refusal on standard error as
// "mossglen: ...".
#pragma once

#include "launch/command_line.h"

namespace launch {

// --help and --version: the text on standard output, the help naming the new
// game found beside this program. A full disk or a closed descriptor there
// is an error, as for any command: said on standard error, with status 1.
int showHelp();
int showVersion();

// --replay, --check or --watch: needs no game folder and takes no lock.
int playRecording(const Options::Recording& recording);

// The game, in the folder the options name (or the current one): the folder
// entered, its lock taken (or, with --take-over and the player's yes, taken
// from the game holding it), a save that a crash cut short completed; or,
// with --store, the player's files in the game database with the player's
// lock taken. Then the game run in the terminal (recorded with --record,
// ended by --idle-limit), then the error stop's or the idle limit's note,
// once the terminal is the shell's again.
int playGame(const Options& options);

}  // namespace launch
