// Meditating with the master: the promotion after an approval, otherwise the
// challenge, which knocks the character out once per calendar day and is
// refused for the rest of that day.
#pragma once

#include "game/game.h"

namespace game {

// Names the promotion, the knock-out or the refusal.
ScreenId meditation(Game& game);
// Two screens; the level rises between them and the other gains follow.
ScreenId promotion(Game& game);
// Marks the master as fought today; the grounds' save stores the mark.
ScreenId knockOut(Game& game);
// The master declines; nothing changes.
ScreenId refusal(Game& game);

}  // namespace game
