#include "game_fixture.h"

#include <fstream>
#include <random>
#include <sstream>

namespace game::testing {

namespace {
std::filesystem::path makeFolder() {
  std::random_device seed;
  const auto base = std::filesystem::temp_directory_path();
  for (;;) {
    auto folder = base / ("mossglen-test-" + std::to_string(seed()));
    if (std::filesystem::create_directory(folder)) return folder;
  }
}
}  // namespace

save::CharacterRecord wanderer() {
  save::CharacterRecord c;
  c.name = "Wanderer";
  c.experience = 1;
  c.level = 1;
  c.monsterFights = 15;
  c.gold = 500;
  c.weapon = " Club";
  c.armor = " Coat";
  c.charm = 12;
  c.sex = " Male";
  c.hitPoints = 14;
  c.maxHitPoints = 14;
  c.playerFights = 3;
  c.bankGold = 0;
  c.attack = 25;
  c.defense = 10;
  c.gems = 0;
  return c;
}

save::StatsRecord wandererStats() {
  save::StatsRecord s;
  s.strength = 15;
  s.dexterity = 11;
  s.constitution = 13;
  s.armorClass = 9;
  s.masterFoughtToday = save::kNo;
  s.spareFlag = save::kNo;
  s.weaponNumber = 1;
  s.spareNumber = 0;
  s.armorNumber = 1;
  s.weaponPrice = 500;
  s.armorPrice = 500;
  s.weaponBonus = 10;
  s.armorBonus = 1;
  return s;
}

GameFixture::GameFixture() : folder(makeFolder()), files(folder) {}

GameFixture::~GameFixture() {
  if (::testing::Test::HasFailure()) {
    std::cerr << "game folder kept for inspection: " << folder << "\n";
  } else {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }
}

void GameFixture::writeFile(const std::string& name, const std::string& bytes) const {
  std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
  out << bytes;
}

std::string GameFixture::readFile(const std::string& name) const {
  std::ifstream in(folder / name, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

bool GameFixture::fileExists(const std::string& name) const { return std::filesystem::exists(folder / name); }

void GameFixture::saveCharacter(const save::CharacterRecord& character, const save::StatsRecord& stats) {
  files.saveCharacter(character, stats);
  writeFile("PSAV.DAT", "1\r\n");
  writeFile("TIME.DAT", "\"" + clock.dateText() + "\"\r\n");
}

int GameFixture::run(ScreenId first) {
  try {
    return runScreens(game, first);
  } catch (const console::InputClosed&) {
    return -1;
  }
}

ScreenId GameFixture::runOne(ScreenId screen) { return screenFunction(screen)(game); }

std::string GameFixture::row(int r) const {
  std::string text = console.screen().rowText(r);
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

}  // namespace game::testing
