/*
 * Settles what comes of meditating with the master. meditation only picks the screen, from the
 * approval in game.run and the day's mark in game.stats; promotion, knockOut and refusal then play
 * it out and return to the training grounds. The gains and the mark are changed in memory here,
 * and nothing in this code saves them.
 */
#include "game/master.h"

#include "console/idioms.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

// Heads both promotion screens. It does not place the cursor, so it has to follow directly on a
// clearScreen.
void promotionTitle(console::Console& console) {
  console.setColour(15, 9);
  console.printText(" Increasing your Power ", kLineEnd);
  console.setColour(10, 0);
  console::separatorLine(console, console::Separator::Long);
}

// Everything a promotion grants besides the level itself, in this order:
// full healing comes from the new maximum.
void applyPromotionGains(save::CharacterRecord& character, save::StatsRecord& stats) {
  // The gains are spread over two records: strength and dexterity belong to the stats, the rest to
  // the character.
  character.maxHitPoints += 10.0F;
  stats.strength += 10.0F;
  stats.dexterity += 5.0F;
  character.charm += 3.0F;
  character.attack += 10;
  character.defense += 5;
  // Has to follow the raise of the maximum: a character with 12 of 20 hit points ends with 30 of
  // 30, but would stop at 20 if healed first.
  character.hitPoints = character.maxHitPoints;
  // Added to the fights left and not capped at the daily number, so 15 become 20.
  character.monsterFights += 5;
}

}  // namespace

ScreenId meditation(Game& game) {
  // The approval is tested first, so an approved character is promoted even if the master was
  // already fought today.
  if (game.run.raiseApproved == 1) return ScreenId::Promotion;
  return game.stats.masterFoughtToday == save::kYes ? ScreenId::Refusal : ScreenId::KnockOut;
}

ScreenId promotion(Game& game) {
  console::Console& console = game.console;
  save::CharacterRecord& character = game.character;

  console.clearScreen();
  promotionTitle(console);
  console.setColour(2);
  console.printText("You have done well ", kStay);
  console.printText(character.name, kStay);
  console.printText(". It is now time for me to promote", kLineEnd);
  console.printText("you to a higher self awareness.", kLineEnd);
  console::morePrompt(console, 10);

  // No key is awaited between this step and the other gains below, so the second prompt appears
  // with the whole promotion applied.
  character.level += 1;

  // The master's name is still the one of the old level: the grounds set it
  // anew only when they are drawn.
  console.clearScreen();
  promotionTitle(console);
  console.setColour(2);
  console.printText("As swiftly as time passes, the room gets dark. You feel like you're floating", kLineEnd);
  console.printText("on a cushion of air. Just as you start to relax and really enjoy yourself,", kLineEnd);
  console.printText("you wake up and notice ", kStay);
  console.printText(game.run.masterName, kStay);
  console.printText(" standing over you.", kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText("You quickly get to your feet and make yourself presentable.", kLineEnd);

  applyPromotionGains(character, game.stats);
  console::morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

ScreenId knockOut(Game& game) {
  // With the mark set, another meditation without an approval gets the refusal. The knock-out
  // itself costs no hit points, gold or experience.
  game.stats.masterFoughtToday = save::kYes;

  console::Console& console = game.console;
  console.clearScreen();
  console::titleBar(console, " You've made a HUGE boo-boo! ", 10, console::Separator::Long);
  // Printed piece by piece: the last piece never fits after the weapon name,
  // so the console starts it on the next row.
  console.printText("Before you even have time to think, ", kStay);
  console.printText(game.run.masterName, kStay);
  console.printText(" whips out his", kStay);
  console.printText(game.character.weapon, kStay);
  console.printText("and knocks you out! When you finally come to, you realize that challenging ", kLineEnd);
  console.printText("your better was a HUGE mistake. When will you ever learn?", kLineEnd);
  console::morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

ScreenId refusal(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  console::titleBar(console, " Fighting with " + game.run.masterName + " ", 10, console::Separator::Long);
  console.setColour(2);
  console.printText("I'd love to fight you again, but I just don't think you could handle it.", kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  console.printText("Oh well. Maybe tomorrow.", kLineEnd);
  console::morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

}  // namespace game
