#include "game/training.h"

#include <array>
#include <optional>
#include <string_view>

#include "console/idioms.h"

namespace game {

using console::kLineEnd;
using console::kStay;

namespace {

struct ExperienceRange {
  double from;
  double to;  // included
};

struct MasterRow {
  double level;
  std::string_view master;
  // The experience for which the master tells what is missing; the top
  // master has none.
  std::optional<ExperienceRange> shortfallRange;
  double raiseThreshold;  // the experience from which the master approves
};

constexpr std::array<MasterRow, 12> kMasters{{
    {1, "Pudge", ExperienceRange{0, 99}, 100},
    {2, "Cowled Sentinel", ExperienceRange{100, 199}, 200},
    {3, "Vixxie Fracas", ExperienceRange{200, 399}, 400},
    {4, "SilverFang", ExperienceRange{400, 799}, 800},
    {5, "Corvin Ironvale", ExperienceRange{800, 999}, 1000},
    {6, "Swift Ocelot", ExperienceRange{1000, 1999}, 2000},
    {7, "Scruffy Syd", ExperienceRange{2000, 7999}, 8000},
    {8, "Sevarel", ExperienceRange{8000, 9999}, 10000},
    {9, "Zo'Fell", ExperienceRange{10000, 39999}, 40000},
    {10, "Crooked Cal", ExperienceRange{40000, 59999}, 60000},
    {11, "O. Pask Ferrimon", ExperienceRange{60000, 999999}, 1000000},
    {12, "Frostspire", std::nullopt, 1000000},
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

// The experience still missing for a raise, 0 when the master approves.
// Within the row's shortfall range this is the distance to the raise
// threshold. Below the range (reached only after several promotions on one
// approval, and at the top level without a range) the same distance is told,
// so the master always names the real shortfall, never zero or less.
double missingExperience(const save::CharacterRecord& character) {
  const MasterRow& row = judgeOfLevel(character.level);
  if (character.experience >= row.raiseThreshold) return 0;
  return row.raiseThreshold - character.experience;
}

void chatTitle(Game& game) {
  console::titleBar(game.console, " Chattin' with " + game.run.masterName + " ", 10, console::Separator::Long);
}

}  // namespace

ScreenId trainingGrounds(Game& game) {
  game.saveCharacter();
  if (const MasterRow* row = masterOfLevel(game.character.level)) game.run.masterName = std::string(row->master);

  console::Console& console = game.console;
  console.clearScreen();
  console::titleBar(console, " Training Grounds ", 10, console::Separator::Long);
  console.setColour(2);
  console.printText("This is the place where you can prove your worth... IF you can beat your", kLineEnd);
  console.printText("master that is. Do you have what it takes?", kLineEnd);
  console.printText(" ", kLineEnd);
  console.printText(" ", kLineEnd);
  console.setColour(10);
  console.printText("Your master is " + game.run.masterName, kLineEnd);
  console::menuLine(console, 11, 1, 'A', ")sk for a Level Raise");
  console::menuLine(console, 12, 1, 'M', ")editate with " + game.run.masterName);
  console::menuLine(console, 13, 1, 'L', ")eave this joint");

  for (;;) {
    const auto key = console.nextKey();
    if (key == "a" || key == "A") return ScreenId::LevelRaise;
    if (key == "m" || key == "M") return ScreenId::Meditation;
    if (key == "l" || key == "L") return ScreenId::TownSquare;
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
  console::morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

ScreenId approvalScreen(Game& game) {
  game.run.raiseApproved = 1;
  console::Console& console = game.console;
  console.clearScreen();
  chatTitle(game);
  console.setColour(2);
  console.printText("Congratulations! That training's finally paid off!", kLineEnd);
  console::morePrompt(console, 10);
  return ScreenId::TrainingGrounds;
}

}  // namespace game
