/*
 * Plays a fight as a chain of screens, each handing over by the ScreenId it returns: encounter
 * fills game.run.monster, fightScreen shows both sides, and attackRound wears them down and
 * returns to fightScreen until one side reaches 0 or the player leaves. They share that one
 * monster, so encounter has to run before the other screens have an opponent. Wounds go straight
 * into game.character, while the monster lives only in the run state. A won fight leads to the
 * fight gate, a lost one to the departure.
 */
#include "game/fight.h"

#include <string>

#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

// The encounter

Monster drawMonster(console::Console& console) {
  Monster monster;
  // The draw of 1 to 10 becomes an index of 0 to 9: a 3 picks index 2, the Kobold. The index is
  // not range-checked, so the drawn range and the table size have to change together.
  const MonsterKind& kind = kMonsterTable[static_cast<std::size_t>(console.drawRandom(10) - 1)];
  monster.monsterName = std::string(kind.name);
  monster.monsterWeapon = std::string(kind.weapon);
  // The attack lands in 7 to 16, the defense in 1 to 10 and the hit points in 3 to 12. Reordering
  // these draws would give a different monster for the same sequence of random numbers.
  monster.monsterAttack = console.drawRandom(10) + 6;
  monster.monsterDefense = console.drawRandom(10);
  monster.monsterHitPoints = console.drawRandom(10) + 2;
  return monster;
}

ScreenId encounter(Game& game) {
  console::Console& console = game.console;
  game.run.monster = drawMonster(console);
  // A reference into the run state, taken after the new monster is stored; it stays good because
  // nothing here replaces the monster again.
  const std::string& name = game.run.monster.monsterName;

  console.clearScreen();
  titleBar(console, " Lookin' for a fight... ", 10, Separator::Short);
  console.setColour(2);
  console.printText("A ", kStay);
  console.printText(name, kStay);
  console.printText(" approaches. What do yo do?", kLineEnd);
  menuLine(console, 7, 1, 'F', ")ight the " + name);
  menuLine(console, 8, 1, 'R', ")un away while you can");

  // Other keys are ignored without redrawing, so the menu stays up until F or R.
  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'F')) return ScreenId::FightScreen;
    if (isMenuKey(key, 'R')) return ScreenId::TownSquare;
  }
}

// The exchange

namespace {

void hitPointLine(console::Console& console, int row, const std::string& name, double hitPoints) {
  console.placeCursor(row, 1);
  console.printText(name, kStay);
  console.printText("'s Hit Points:", kStay);
  console.printNumber(hitPoints, kLineEnd);
}

}  // namespace

ScreenId fightScreen(Game& game) {
  // Saving on entry stores the wounds of the exchange just fought before the player can press a
  // key. The monster's hit points are not part of what is saved.
  game.saveCharacter();
  console::Console& console = game.console;
  const Monster& monster = game.run.monster;

  console.clearScreen();
  console.setColour(10);
  hitPointLine(console, 3, game.character.name, game.character.hitPoints);
  hitPointLine(console, 4, monster.monsterName, monster.monsterHitPoints);
  menuLine(console, 6, 1, 'A', ")ttack");
  menuLine(console, 7, 1, 'R', ")un Away");
  console.setColour(10);
  console.placeCursor(9, 1);
  console.printText("What do ya do?", kLineEnd);

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'A')) return ScreenId::AttackRound;
    if (isMenuKey(key, 'R')) return ScreenId::TownSquare;
  }
}

// Both strikes are settled before either damage is applied, so a character about to fall still has
// a strike drawn and reported. The round uses two draws whatever the outcome, because the damage
// itself is not random.
ScreenId attackRound(Game& game) {
  console::Console& console = game.console;
  save::CharacterRecord& character = game.character;
  Monster& monster = game.run.monster;

  // The exchange state lives only for this exchange; each damage is read only
  // when its strike hit.
  float strikeDraw = static_cast<float>(console.drawRandom(100));
  const bool playerHit = strikeHits(strikeDraw);
  // Attack 12 against defense 5 deals 12 - 5 + 1 = 8; attack 3 against defense 9 gives -5, which
  // is raised to 1. A miss deals 0.
  const double playerDamage = playerHit ? strikeDamage(character.attack, monster.monsterDefense) : 0;

  strikeDraw = static_cast<float>(console.drawRandom(100));
  const bool monsterHit = strikeHits(strikeDraw);
  const double monsterDamage = monsterHit ? strikeDamage(monster.monsterAttack, character.defense) : 0;

  if (monsterHit) {
    console.clearScreen();
    console.setColour(10);
    console.placeCursor(3, 1);
    if (playerHit) {
      console.printText("You hit with your", kStay);
      console.printText(character.weapon, kStay);
      console.printText(" for", kStay);
      console.printNumber(playerDamage, kStay);
      console.printText("damage!", kLineEnd);
    } else {
      console.printText("You miss!", kLineEnd);
    }
    console.placeCursor(4, 1);
    console.printText(monster.monsterName, kStay);
    console.printText(" hits with its ", kStay);
    console.printText(monster.monsterWeapon, kStay);
    console.printText(" for", kStay);
    console.printNumber(monsterDamage, kStay);
    console.printText("damage!", kLineEnd);
  } else {
    // The fight screen stays; only the monster's hit-point line is covered.
    // The character's strike is not reported, though a hit still counts.
    console.setColour(10);
    console.placeCursor(4, 1);
    console.printText(monster.monsterName, kStay);
    // The 28 blanks wipe what remains of the longer hit-point text that fightScreen put on this
    // row.
    console.printText(" misses!" + std::string(28, ' '), kLineEnd);
  }
  // The pause comes before the return because the next screen clears this report.
  console.pauseSeconds(2);

  if (monsterHit) {
    // The monster's damage is applied first, so when both strikes would kill, the character dies
    // and the monster's loss is never taken. With 5 hit points and 8 damage the result of -3 is
    // set to 0 before Death is returned.
    character.hitPoints -= monsterDamage;
    if (character.hitPoints <= 0) {
      character.hitPoints = 0;
      return ScreenId::Death;
    }
  }
  if (playerHit) {
    monster.monsterHitPoints -= playerDamage;
    if (monster.monsterHitPoints <= 0) {
      monster.monsterHitPoints = 0;
      return ScreenId::Victory;
    }
  }
  return ScreenId::FightScreen;
}

// Victory and death

ScreenId victory(Game& game) {
  console::Console& console = game.console;
  save::CharacterRecord& character = game.character;

  // Draws of 1 to 10 all pay 10, so a reward runs from 10 to 50. The three draws are made up front
  // in a fixed order, whether or not a gem turns up.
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
  if (findsGem(gemDraw)) {
    console.printText("You found a gem!", kLineEnd);
    character.gems += 1;
  }
  // The count stops at 0, so it cannot go negative when the last fight is used up.
  character.monsterFights -= 1;
  if (character.monsterFights <= 0) character.monsterFights = 0;

  morePrompt(console, 10);
  return ScreenId::FightGate;
}

ScreenId death(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  console.setColour(10);
  console.placeCursor(3, 1);
  console.printText("You have died!", kLineEnd);
  // attackRound returned without saving, so this call is what puts the 0 hit points into the
  // files.
  game.saveCharacter();
  return ScreenId::Departure;
}

}  // namespace game
