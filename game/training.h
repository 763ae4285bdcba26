// The training grounds: the grounds' own screen, the level-raise request with
// the master's two answers (what is still missing, or the approval), and the
// meditation with the master: the promotion after an approval, otherwise the
// challenge, which knocks the character out once per calendar day and is
// refused for the rest of that day.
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

// Names the promotion, the knock-out or the refusal.
ScreenId meditation(Game& game);
// Two screens; the level rises between them and the other gains follow.
ScreenId promotion(Game& game);
// Marks the master as fought today; the grounds' save stores the mark.
ScreenId knockOut(Game& game);
// The master declines; nothing changes.
ScreenId refusal(Game& game);

}  // namespace game
