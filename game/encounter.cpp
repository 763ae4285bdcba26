/*
 * Draws an opponent into game.run.monster, where it stays for the fight screens, then waits until
 * the player chooses to fight or run.
 */
#include "game/encounter.h"

#include <string>

#include "console/idioms.h"

namespace game {

using console::kLineEnd;
using console::kStay;

Monster drawMonster(console::Console& console) {
  Monster monster;
  // Draws start at 1 and the table at 0: a 1 picks the Goblin at index 0, a 10 the Kid Brother at
  // index 9.
  const MonsterKind& kind = kMonsterTable[static_cast<std::size_t>(console.drawRandom(10) - 1)];
  monster.monsterName = std::string(kind.name);
  monster.monsterWeapon = std::string(kind.weapon);
  // Attack lies between 7 and 16, defense between 1 and 10, hit points between 3 and 12.
  monster.monsterAttack = console.drawRandom(10) + 6;
  monster.monsterDefense = console.drawRandom(10);
  monster.monsterHitPoints = console.drawRandom(10) + 2;
  return monster;
}

ScreenId encounter(Game& game) {
  console::Console& console = game.console;
  game.run.monster = drawMonster(console);
  const std::string& name = game.run.monster.monsterName;

  console.clearScreen();
  console::titleBar(console, " Lookin' for a fight... ", 10, console::Separator::Short);
  console.setColour(2);
  console.printText("A ", kStay);
  console.printText(name, kStay);
  console.printText(" approaches. What do yo do?", kLineEnd);
  console::menuLine(console, 7, 1, 'F', ")ight the " + name);
  console::menuLine(console, 8, 1, 'R', ")un away while you can");

  for (;;) {
    const auto key = console.nextKey();
    if (key == "f" || key == "F") return ScreenId::FightScreen;
    if (key == "r" || key == "R") return ScreenId::TownSquare;
  }
}

}  // namespace game
