#include "game/training.h"

#include <array>
#include <string_view>

#include "game/look.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

// Below its raise threshold a master tells how much experience is missing,
// counted from that threshold, whatever the experience.
struct MasterRow {
  double level;
  std::string_view master;
  double raiseThreshold;  // the experience from which the master approves
};

constexpr std::array<MasterRow, 12> kMasters{{
    {1, "Pudge", 100},
    {2, "Cowled Sentinel", 200},
    {3, "Vixxie Fracas", 400},
    {4, "SilverFang", 800},
    {5, "Corvin Ironvale", 1000},
    {6, "Swift Ocelot", 2000},
    {7, "Scruffy Syd", 8000},
    {8, "Sevarel", 10000},
    {9, "Zo'Fell", 40000},
    {10, "Crooked Cal", 60000},
    {11, "O. Pask Ferrimon", 1000000},
    {12, "Frostspire", 1000000},
}};

// The row of a level from 1 to 12, or none for any other level.
const MasterRow* masterOfLevel(double level) {
  for (const MasterRow& row : kMasters) {
    if (row.level == level) return &row;
  }
  return nullptr;
}

// The row that judges a request: a level without a master of its own is
// judged by the first master.
const MasterRow& judgeOfLevel(double level) {
  const MasterRow* row = masterOfLevel(level);
  return row ? *row : kMasters.front();
}

// The experience still missing for a raise, 0 when the master approves:
// always the real distance to the raise threshold, also when several
// promotions on one approval left the experience far below it.
double missingExperience(const save::CharacterRecord& character) {
  const MasterRow& row = judgeOfLevel(character.level);
  if (character.experience >= row.raiseThreshold) return 0;
  return row.raiseThreshold - character.experience;
}

void chatTitle(Game& game) {
  titleBar(game.console, " Chattin' with " + game.run.masterName + " ", 10, Separator::Long);
}

void promotionTitle(console::Console& console) {
  console.setColour(15, 9);
  console.printText(" Increasing your Power ", kLineEnd);
  console.setColour(10, 0);
  separatorLine(console, Separator::Long);
}

// Everything a promotion grants besides the level itself, in this order:
// full healing comes from the new maximum.
void applyPromotionGains(save::CharacterRecord& character, save::StatsRecord& stats) {
  character.maxHitPoints += 10.0F;
  stats.strength += 10.0F;
  stats.dexterity += 5.0F;
  character.charm += 3.0F;
  character.attack += 10;
  character.defense += 5;
  character.hitPoints = character.maxHitPoints;
  character.monsterFights += 5;
}

}  // namespace

ScreenId trainingGrounds(Game& game) {
  game.saveCharacter();
  if (const MasterRow* row = masterOfLevel(game.character.level)) game.run.masterName = std::string(row->master);

  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, " Training Grounds ", 10, Separator::Long);
  console.setColour(2);
  console.printText("This is the place where you can prove your worth... IF you can beat your", kLineEnd);
  console.printText("master that is. Do you have what it takes?", kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  console.printText("Your master is " + game.run.masterName, kLineEnd);
  menuLine(console, 11, 1, 'A', ")sk for a Level Raise");
  menuLine(console, 12, 1, 'M', ")editate with " + game.run.masterName);
  menuLine(console, 13, 1, 'L', ")eave this joint");

  for (;;) {
    const auto key = console.nextKey();
    if (isMenuKey(key, 'A')) return ScreenId::LevelRaise;
    if (isMenuKey(key, 'M')) return ScreenId::Meditation;
    if (isMenuKey(key, 'L')) return ScreenId::TownSquare;
  }
}

ScreenId levelRaise(Game& game) {
  return missingExperience(game.character) > 0 ? ScreenId::Shortfall : ScreenId::Approval;
}

ScreenId shortfallScreen(Game& game) {
  game.run.raiseApproved = 0;
  console::Console& console = game.console;
  console.clearScreen();
  chatTitle(game);
  console.setColour(2);
  console.printText("You need about", kStay);
  console.printNumber(missingExperience(game.character), kStay);
  console.printText("more XP", kLineEnd);
  morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

ScreenId approvalScreen(Game& game) {
  game.run.raiseApproved = 1;
  console::Console& console = game.console;
  console.clearScreen();
  chatTitle(game);
  console.setColour(2);
  console.printText("Congratulations! That training's finally paid off!", kLineEnd);
  morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

// Meditating with the master

ScreenId meditation(Game& game) {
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
  morePrompt(console, 10);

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
  morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

ScreenId knockOut(Game& game) {
  game.stats.masterFoughtToday = save::kYes;

  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, " You've made a HUGE boo-boo! ", 10, Separator::Long);
  // Printed piece by piece: the last piece never fits after the weapon name,
  // so the console starts it on the next row.
  console.printText("Before you even have time to think, ", kStay);
  console.printText(game.run.masterName, kStay);
  console.printText(" whips out his", kStay);
  console.printText(game.character.weapon, kStay);
  console.printText("and knocks you out! When you finally come to, you realize that challenging ", kLineEnd);
  console.printText("your better was a HUGE mistake. When will you ever learn?", kLineEnd);
  morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

ScreenId refusal(Game& game) {
  console::Console& console = game.console;
  console.clearScreen();
  titleBar(console, " Fighting with " + game.run.masterName + " ", 10, Separator::Long);
  console.setColour(2);
  console.printText("I'd love to fight you again, but I just don't think you could handle it.", kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  console.printText("Oh well. Maybe tomorrow.", kLineEnd);
  morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

}  // namespace game
