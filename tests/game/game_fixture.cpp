#include "game_fixture.h"

#include <algorithm>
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

::testing::AssertionResult rowsAre(const std::string& dump, const std::vector<std::string>& expected) {
  std::vector<std::string> want = expected;
  for (std::string& row : want) row.erase(row.find_last_not_of(' ') + 1);
  while (!want.empty() && want.back().empty()) want.pop_back();
  std::string wantDump;
  for (std::size_t i = 0; i < want.size(); ++i) wantDump += (i ? "\n" : "") + want[i];
  if (dump == wantDump) return ::testing::AssertionSuccess();

  std::vector<std::string> got;
  std::istringstream lines(dump);
  for (std::string line; std::getline(lines, line);) got.push_back(line);
  auto failure = ::testing::AssertionFailure();
  failure << "rows differ (\"!\" marks a difference)\n";
  const std::size_t rows = std::max(got.size(), want.size());
  for (std::size_t i = 0; i < rows; ++i) {
    const std::string g = i < got.size() ? got[i] : "";
    const std::string w = i < want.size() ? want[i] : "";
    std::string number = i < 9 ? " " : "";
    number += std::to_string(i + 1);
    failure << (g == w ? "  " : "! ") << number << " got  |" << g << "|\n";
    if (g != w) failure << "   " << number << " want |" << w << "|\n";
  }
  return failure;
}

::testing::AssertionResult looksTheSame(const console::Screen& seen, const console::Screen& expected) {
  auto split = [](const std::string& dump) {
    std::vector<std::string> rows;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) rows.push_back(line);
    return rows;
  };
  if (auto r = rowsAre(seen.text(), split(expected.text())); !r) return r << "(characters)";
  if (auto r = rowsAre(seen.foregroundText(), split(expected.foregroundText())); !r) return r << "(foreground)";
  if (auto r = rowsAre(seen.backgroundText(), split(expected.backgroundText())); !r) return r << "(background)";
  return ::testing::AssertionSuccess();
}

std::string placed(std::initializer_list<std::pair<int, std::string_view>> pieces) {
  std::string row;
  for (const auto& [column, text] : pieces) {
    const auto at = static_cast<std::size_t>(column - 1);
    if (row.size() < at + text.size()) row.resize(at + text.size(), ' ');
    row.replace(at, text.size(), text);
  }
  return row;
}

std::string painted(std::string_view text, char digit) {
  std::string row(text);
  for (char& c : row) {
    if (c != ' ') c = digit;
  }
  return row;
}

int findClock(const std::function<bool(ReferenceDraws&, int hundredths)>& wanted, int from) {
  for (int hundredths = from; hundredths < 8640000; ++hundredths) {
    ReferenceDraws reference;
    if (wanted(reference, hundredths)) return hundredths;
  }
  return -1;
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
  const std::string date = clock.dateText();
  writeFile("TIME.DAT", "\"" + date + "\"\r\n");
}

int GameFixture::run(ScreenId first) {
  try {
    return runScreens(game, first);
  } catch (const console::InputClosed&) {
    return -1;
  }
}

ScreenId GameFixture::runOne(ScreenId screen) { return screenFunction(screen)(game); }

std::string GameFixture::row(int r) const { return trimmed(console.screen().rowText(r)); }

}  // namespace game::testing
