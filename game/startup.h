// Start-up: is there a character, and is today a new day?
#pragma once

#include "game/game.h"

namespace game {

// Reads PSAV.DAT; without a character goes to creation, otherwise compares
// TIME.DAT with today's date, runs the day rollover on any difference, and
// goes to the weather screen.
ScreenId startup(Game& game);

// Writes today's date to TIME.DAT, then refills the daily values (the day's
// fights, hit points to the maximum, the bank balance times 16, the master's
// challenge open again), writing PLAYER.DAT and statz.dat in that order; the
// three files are saved as one unit.
void dayRollover(Game& game, const std::string& today);

}  // namespace game
