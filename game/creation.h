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

// The armor class of a draw of 1 to 18 (1 and 2 count as 3) with the
// dexterity's modifier; 0 becomes 1, so it lies between 1 and 21.
int armorClassFor(int draw, int dexterity);

// The maximum hit points of a draw of 1 to 20 (1 and 2 count as 3) with the
// constitution's modifier; 0 to 9 become 10, so they lie between 10 and 23.
int maxHitPointsFor(int draw, int constitution);

}  // namespace game
