#include "game/startup.h"

#include <cmath>

#include "save/line_format.h"

namespace game {

namespace {

void resetForTheDay(Game& game, const std::string& today) {
  game.files.writeLastPlayDate(today);

  save::CharacterRecord& c = game.character;
  c = game.files.readCharacter();
  c.monsterFights = kFightsPerDay;
  c.hitPoints = c.maxHitPoints;
  const double interest = c.bankGold * 15;
  c.bankGold = interest + c.bankGold;
  // A balance grown past what the file can hold keeps the largest value it
  // can, so the bank never holds infinity and PLAYER.DAT always reads back.
  if (std::fabs(c.bankGold) > save::kLargestNumber) c.bankGold = std::copysign(save::kLargestNumber, c.bankGold);
  game.files.writeCharacter(c);

  save::StatsRecord& s = game.stats;
  s = game.files.readStats();
  s.masterFoughtToday = save::kNo;
  game.files.writeStats(s);
}

}  // namespace

ScreenId startup(Game& game) {
  if (game.files.readSavedFlag() != 1.0) return ScreenId::WannaPlay;
  const std::string lastPlayDate = game.files.readLastPlayDate();
  const std::string today = game.console.clock().dateText();
  if (today != lastPlayDate) dayRollover(game, today);
  return ScreenId::WeatherScreen;
}

// The rollover is one unit: its three writes are saved together, and a
// failure anywhere in it (a read error, a damaged file, a failed write)
// saves none of them. The next start then finds the old date and performs
// the whole rollover once: the new day is never lost, and the bank is never
// multiplied twice.
void dayRollover(Game& game, const std::string& today) {
  game.files.asOneUnit([&] { resetForTheDay(game, today); });
}

}  // namespace game
