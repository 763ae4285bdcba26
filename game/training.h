// The training grounds: the grounds' own screen, the level-raise request and
// the master's two answers (what is still missing, or the approval).
#pragma once

#include "game/game.h"

namespace game {

// Saves the character, names the master of the current level and offers the
// request, the meditation and the way back to town.
ScreenId trainingGrounds(Game& game);
// Judges the experience against the master of the level and names the answer.
ScreenId levelRaise(Game& game);
// Takes any approval back and tells how much experience is still missing.
ScreenId shortfallScreen(Game& game);
// Remembers the approval for the meditation.
ScreenId approvalScreen(Game& game);

}  // namespace game
