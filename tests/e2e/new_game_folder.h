// Checks of a game folder the game made itself, and of the first start in
// a new game: the creation's first question.
//
// Offered to: the first play, the folder options and the package test.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/file_checks.h"
#include "tmux_session.h"

namespace e2e {

using example::fileBytes;
using example::modeOf;

// The names in a folder, sorted.
std::vector<std::string> namesIn(const std::filesystem::path& folder);

// The folder holds the new game and nothing else, and only its owner may use it.
::testing::AssertionResult holdsANewGame(const std::filesystem::path& folder);

// The screen of the creation's first question, "Ya wanna play?".
std::vector<std::string> wannaPlayRows();

// Waits for the creation's first question, checks the whole screen and
// declines it, which ends the game (status 0) having written nothing.
void declineCreation(const TmuxSession& game);

}  // namespace e2e
