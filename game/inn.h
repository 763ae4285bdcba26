// The inn, under construction, with its keeper's two conversations, and the
// expert-mode notice. Neither place changes the character or writes a file.
#pragma once

#include "game/game.h"

namespace game {

// Picks how the keeper addresses the character and offers the conversations.
ScreenId inn(Game& game);
// "Who owns this dump?"
ScreenId innOwnership(Game& game);
// "Can I get a room?"
ScreenId innRoom(Game& game);
// A notice that the mode does not exist, with a hint at the price lists.
ScreenId expertMode(Game& game);

}  // namespace game
