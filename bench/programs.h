// The programs the terminal figures run: the game, the reference curses
// program, and the tools that watch them.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace bench {

// The game, when this build has it (the terminal device is built), or the
// one named by useGameProgram.
std::optional<std::filesystem::path> gameProgram();
// The terminal figures run this game program instead of this build's (to
// set two builds side by side).
void useGameProgram(const std::filesystem::path& program);
std::filesystem::path referenceProgram();
// A program found on PATH (strace, valgrind), or nothing.
std::optional<std::filesystem::path> tool(const std::string& name);

// A game folder the game starts in: with the sample character saved today
// (the start goes straight to the weather screen), or new (the start goes
// to character creation).
void prepareSavedToday(const std::filesystem::path& folder);
void prepareNewGame(const std::filesystem::path& folder);

}  // namespace bench
