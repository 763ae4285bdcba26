// The end of a fight: the victory with its rewards, and the death.
#pragma once

#include "game/game.h"

namespace game {

// A reward of experience or gold: the draw of 1 to 50, but at least 10.
constexpr float rewardFromDraw(float draw) { return draw <= 9 ? 10.0F : draw; }

// A gem is found on a draw of 60 to 75 out of 100.
constexpr bool findsGem(float gemDraw) { return gemDraw >= 60 && gemDraw <= 75; }

// Draws the rewards, saves the character as the fight left it, then shows and
// adds the rewards and counts one fight of the day down.
ScreenId victory(Game& game);

// Shows the death and saves the character with its 0 hit points.
ScreenId death(Game& game);

}  // namespace game
