// Replaying and watching in the terminal.
//
// Offered to: --replay and --watch. Both show the replayed game exactly as
// it was drawn and never touch a game file, folder or lock.
//
// A replay plays at the recorded pace (a wait longer than 10 seconds is
// shortened to 10). Its keys: space pauses and goes on, + and - double and
// halve the speed, Enter plays the next key at once, q leaves.
//
// A watch follows a recording that a game on this machine is writing: it
// plays what is written at full speed, then each event as it comes, and
// ends with the game. Only q does anything (it leaves); no key ever reaches
// the game.
//
// Both return 0 at the end (or when left), 1 when the replay went another
// way than the recording (the report on standard error), 2 when the
// recording cannot be read or is cut short.
#pragma once

#include <filesystem>

namespace replay {

int replayInTerminal(const std::filesystem::path& file);
int watchInTerminal(const std::filesystem::path& file);

}  // namespace replay
