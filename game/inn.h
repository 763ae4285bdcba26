// The inn, under construction, with its keeper's two conversations. It
// changes nothing of the character and writes no file.
#pragma once

#include "game/game.h"

namespace game {

// Picks how the keeper addresses the character and offers the conversations.
ScreenId inn(Game& game);
// "Who owns this dump?"
ScreenId innOwnership(Game& game);
// "Can I get a room?"
ScreenId innRoom(Game& game);

}  // namespace game
