// Keys and the window in a real terminal: a lone Esc erases a line being
// typed at once, arrow keys arrive as extended keys (never as the letters of
// their scan codes, nor as an Esc and letters), and a window made smaller
// than 80 x 25 or resized back and forth neither ends the game nor loses its
// screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include "journey.h"

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The Esc should take effect within 100 ms. tmux adds its own time to both
// the key and each reading of the pane (a process each), so the bound here
// is a generous 1 second and the measured times are printed.
constexpr auto kEscapeBound = std::chrono::milliseconds(1000);

class KeysAndWindow : public Journey {};

TEST_F(KeysAndWindow, ALoneEscErasesTheLineBeingTyped) {
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(toNameEntry(game));

  std::vector<long long> times;
  for (int attempt = 0; attempt < 5; ++attempt) {
    game.type("Wanderer");
    ASSERT_TRUE(game.waitUntil([](const std::vector<std::string>& rows) { return from(rows, 10, 42) == "Wanderer"; }))
        << game.pane();
    const auto sent = Clock::now();
    game.press("Escape");
    bool erased = false;
    while (!erased && Clock::now() - sent < kEscapeBound) erased = from(game.rows(), 10, 20) == "What's your name bub?";
    times.push_back(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - sent).count());
    ASSERT_TRUE(erased) << "the field still shows the name " << kEscapeBound.count() << " ms after Esc\n"
                        << game.pane();
  }
  std::sort(times.begin(), times.end());
  std::cout << "Esc to an erased field, 5 times (ms, including tmux):";
  for (const long long ms : times) std::cout << " " << ms;
  std::cout << "\n";

  // The erased text is gone from the entry, not only from the screen.
  game.type("Bob");
  game.press("Enter");
  ASSERT_TRUE(
      game.waitForScreen({"", "", "", "", "", "", "", "", "", placed({{20, "What's your name bub?"}, {42, "Bob"}}),
                          placed({{20, "Bob? Are you sure?"}})}))
      << game.pane();
}

TEST_F(KeysAndWindow, ArrowKeysArriveAsExtendedKeys) {
  // At a line entry an arrow types nothing and erases nothing (an arrow read
  // as Esc and letters would do both).
  {
    TmuxSession game(folder.path(), gameCommand());
    ASSERT_TRUE(game.started());
    ASSERT_NO_FATAL_FAILURE(toNameEntry(game));
    game.type("Bo");
    for (const char* arrow : {"Left", "Up", "Right", "Down"}) game.press(arrow);
    game.type("b");
    game.press("Enter");
    ASSERT_TRUE(shows(game, "Bob? Are you sure?"));
  }

  SavedCharacter hero;
  saveGame(hero);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  // The scan codes of Up, Down, Left and Right are the letters H, P, K and M:
  // at the town square "H" is the healer, at the grounds "M" the master. The
  // key after the arrows shows whether any of them was taken for a letter.
  for (const char* key : {"Up", "Down", "Left", "Right", "Home", "End", "PageUp", "PageDown", "F1", "F12"}) {
    game.press(key);
  }
  game.type("v");
  ASSERT_TRUE(game.waitForScreen(statsRows(hero))) << "an arrow acted at the town square\n" << game.pane();
  game.type(" ");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));

  game.type("t");
  ASSERT_TRUE(shows(game, "Your master is Pudge"));
  for (const char* arrow : {"Right", "Left", "Down", "Up"}) game.press(arrow);
  game.type("l");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  // No challenge happened: the master's flag is as it was.
  EXPECT_TRUE(savedAs(hero));
  ASSERT_NO_FATAL_FAILURE(quit(game));
}

TEST_F(KeysAndWindow, ASmallWindowAndResizingNeverLoseTheScreen) {
  SavedCharacter hero;
  hero.gold = 1000;
  saveGame(hero);
  TmuxSession game(folder.path(), gameCommand());
  ASSERT_TRUE(game.started());
  ASSERT_NO_FATAL_FAILURE(enterTown(game, hero));
  const std::vector<std::string> square = game.rows();
  const std::vector<PaneRow> squareColours = game.cells();

  // Too small: the game says so, and comes back as it was.
  game.resize(60, 20);
  ASSERT_TRUE(shows(game, "The game needs a window of at least 80 columns and 25 rows"));
  game.resize(80, 25);
  ASSERT_TRUE(game.waitForScreen(square)) << "after growing back";
  EXPECT_TRUE(waitForLook(game, squareColours)) << "after growing back";

  // Back and forth, faster than the game can draw, in one dimension and in
  // both, smaller and larger.
  const int sizes[][2] = {{79, 25}, {80, 24}, {40, 10},  {120, 40}, {80, 25},
                          {20, 5},  {1, 1},   {100, 30}, {80, 1},   {81, 26}};
  for (int round = 0; round < 3; ++round) {
    for (const auto& size : sizes) game.resize(size[0], size[1]);
  }
  game.resize(80, 25);
  ASSERT_TRUE(game.waitForScreen(square)) << "after resizing back and forth";
  EXPECT_TRUE(waitForLook(game, squareColours)) << "after resizing back and forth";

  // A larger window keeps the 80 x 25 screen at its top left.
  game.resize(100, 30);
  ASSERT_TRUE(game.waitForScreen(square)) << "in a larger window";
  EXPECT_TRUE(waitForLook(game, squareColours)) << "in a larger window";
  game.resize(80, 25);

  // In the middle of typing an amount: the typed digits survive, and the
  // entry goes on.
  game.type("b");
  ASSERT_NO_FATAL_FAILURE(awaitBank(game, hero));
  game.type("d");
  ASSERT_TRUE(shows(game, "(1 for all of it, 0 to abort)"));
  ASSERT_NO_FATAL_FAILURE(typeAmount(game, "12", 10));
  const std::vector<std::string> typing = game.rows();
  game.resize(50, 12);
  ASSERT_TRUE(shows(game, "The game needs a window"));
  game.resize(80, 25);
  ASSERT_TRUE(game.waitForScreen(typing)) << "after growing back during the entry";
  game.type("3");
  game.press("Enter");
  ASSERT_TRUE(shows(game, "Done!"));
  game.type(" ");
  hero.gold -= 123;
  hero.bankGold += 123;
  ASSERT_NO_FATAL_FAILURE(awaitBank(game, hero));
  game.type("l");
  ASSERT_NO_FATAL_FAILURE(awaitTownSquare(game, hero.name));
  ASSERT_NO_FATAL_FAILURE(quit(game));
}

}  // namespace
}  // namespace e2e
