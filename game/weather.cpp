/*
 * Loads the saved character and stats, shows a randomly drawn weather line, then draws the
 * greeting for the town square and goes on to the stats screen. The load has to come first,
 * because the stats screen saves whatever is in memory.
 */
#include "game/weather.h"

#include <array>
#include <string_view>

#include "game/look.h"

namespace game {

namespace {

constexpr std::array<std::string_view, 9> kWeatherTable{
    "It is Hot today.",    "It is Sunny today.",  "It is Muggy today.",
    "It is Damp today.",   "It is Rainy today.",  "It is Cloudy today.",
    "It is Chilly today.", "It is Fair today.",   "It is Windy today.",
};

constexpr std::array<std::string_view, 3> kCrowdTable{
    "The streets are very crowded today. Where do you want to go?",
    "The town is deathly quiet today. Where do you want to go?",
    "Today seems like a normal day. Where do you want to go?",
};

template <std::size_t N>
std::string_view drawFrom(console::Console& console, const std::array<std::string_view, N>& table) {
  // N comes from the array's type, so the range follows the table; the draw counts from 1, the
  // index from 0.
  return table[static_cast<std::size_t>(console.drawRandom(static_cast<int>(N)) - 1)];
}

}  // namespace

ScreenId weatherScreen(Game& game) {
  console::Console& console = game.console;
  game.files.loadCharacter(game.character, game.stats);
  const std::string_view weather = drawFrom(console, kWeatherTable);

  console.clearScreen();
  titleBar(console, " Today's Weather ", 10, Separator::Short);
  console.setColour(2);
  console.printText(weather, console::kLineEnd);
  console.setColour(10);
  morePrompt(console, 7);

  // Drawn once here and kept, so redrawing the square repeats the same greeting.
  game.run.townGreeting = std::string(drawFrom(console, kCrowdTable));
  return ScreenId::StatsScreen;
}

}  // namespace game
