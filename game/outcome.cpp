/*
 * Closes a fight: victory pays out and leads to the fight gate, while death records the loss and
 * leads to the departure. Both take the state the fight left in game as it stands, and victory
 * still needs the beaten monster there for its name.
 */
#include "game/outcome.h"

#include "console/idioms.h"

namespace game {

using console::kLineEnd;
using console::kStay;

ScreenId victory(Game& game) {
  console::Console& console = game.console;
  save::CharacterRecord& character = game.character;

  // A draw of 7 pays 10 and a draw of 34 pays 34; experience and gold are drawn separately, so
  // they usually differ.
  const float xpReward = rewardFromDraw(static_cast<float>(console.drawRandom(50)));
  const float goldReward = rewardFromDraw(static_cast<float>(console.drawRandom(50)));
  const float gemDraw = static_cast<float>(console.drawRandom(100));

  // Saved before the rewards: they reach the files with the next save.
  game.saveCharacter();

  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  console.printText("You have killed ", kStay);
  console.printText(game.run.monster.monsterName, kStay);
  console.printText("!", kLineEnd);
  console.printText("You get", kStay);
  console.printNumber(xpReward, kStay);
  console.printText("XP's and", kStay);
  console.printNumber(goldReward, kStay);
  console.printText("gold!", kLineEnd);

  character.experience += xpReward;
  character.gold += goldReward;
  // Both ends count, which makes 16 winning draws in 100.
  if (findsGem(gemDraw)) {
    console.printText("You found a gem!", kLineEnd);
    character.gems += 1;
  }
  character.monsterFights -= 1;
  if (character.monsterFights <= 0) character.monsterFights = 0;

  console::morePrompt(console, 10);
  return ScreenId::FightGate;
}

ScreenId death(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  console.printText("You have died!", kLineEnd);
  // Saved before leaving, as the departure is the next screen.
  game.saveCharacter();
  return ScreenId::Departure;
}

}  // namespace game
