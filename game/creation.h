// Character creation: WannaPlay, the name, the sex, the attribute rolls and
// the new character's files.
#pragma once

#include "game/game.h"

namespace game {

ScreenId wannaPlay(Game& game);
ScreenId nameEntry(Game& game);
ScreenId nameConfirm(Game& game);
ScreenId sexChoice(Game& game);
ScreenId attributeRoll(Game& game);
ScreenId triesUsed(Game& game);
ScreenId newCharacter(Game& game);

// The modifier that a rolled attribute gives to another value: 3 -> -3,
// 4 -> -2, 5 -> -1, 16 -> +1, 17 -> +2, 18 -> +3, others 0.
int attributeModifier(int value);

}  // namespace game
