/*
 * Compares screens, searches for a clock value and drives the game's screen functions for the
 * tests. A test saves or sets a character, scripts keys on the device, then calls run or runOne
 * and reads the console that the game drew on. When the script runs out, runOne lets InputClosed
 * reach the test, while run turns it into -1.
 */
#include "game_fixture.h"

namespace game::testing {

::testing::AssertionResult looksTheSame(const console::Screen& seen, const console::Screen& expected) {
  using support::rowsOf;
  if (auto r = rowsAre(seen.text(), rowsOf(expected.text())); !r) return r << "(characters)";
  if (auto r = rowsAre(seen.foregroundText(), rowsOf(expected.foregroundText())); !r) return r << "(foreground)";
  if (auto r = rowsAre(seen.backgroundText(), rowsOf(expected.backgroundText())); !r) return r << "(background)";
  return ::testing::AssertionSuccess();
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
    // A fresh generator per candidate keeps draws made for an earlier time from shifting this
    // one's sequence. The limit 8640000 is 24 * 60 * 60 * 100, one day.
    ReferenceDraws reference;
    if (wanted(reference, hundredths)) return hundredths;
  }
  return -1;
}

GameFixture::GameFixture() : files(folder.path()) {}

void GameFixture::saveCharacter(const save::CharacterRecord& character, const save::StatsRecord& stats) {
  folder.write("PLAYER.DAT", save::characterFileBytes(character));
  folder.write("statz.dat", save::statsFileBytes(stats));
  folder.write("PSAV.DAT", "1\r\n");
  const std::string date = clock.dateText();
  folder.write("TIME.DAT", "\"" + date + "\"\r\n");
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
