// The screen loop: runs screens one after another until the program ends.
#pragma once

#include <optional>

#include "game/game.h"
#include "save/file_error.h"

namespace game {

// The function that runs a screen.
ScreenFunction screenFunction(ScreenId id);

// Runs screens from `first` until one returns ScreenId::End. A failure of the
// game files is shown with the error stop and ends the run. Returns the exit
// status: 0 after a normal end, 1 after the error stop. Throws
// console::InputClosed when the keyboard goes away.
int runScreens(Game& game, ScreenId first = ScreenId::Startup);

// How a run ended: its exit status, and the failure the error stop showed.
struct RunEnd {
  int status = 0;
  std::optional<save::FileError> stoppedBy;
};
// runScreens, telling also what stopped the run.
RunEnd playScreens(Game& game, ScreenId first = ScreenId::Startup);

}  // namespace game
