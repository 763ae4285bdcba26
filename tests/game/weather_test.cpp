#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <string_view>

#include "game/weather.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

class WeatherTest : public GameFixture {
 protected:
  void SetUp() override { saveCharacter(wanderer(), wandererStats()); }
};

TEST_F(WeatherTest, LoadsTheCharacterAndShowsTheWeather) {
  game.character.name = "not loaded yet";
  game.stats.strength = 1;
  device.recordScreens(true);
  device.type("x");
  EXPECT_EQ(runOne(ScreenId::WeatherScreen), ScreenId::StatsScreen);
  EXPECT_EQ(game.character, wanderer());
  EXPECT_EQ(game.stats, wandererStats());

  ASSERT_EQ(device.recordedScreens().size(), 1U);
  const console::Screen& shown = device.recordedScreens()[0];
  // The fixture's clock, noon, draws the fifth weather.
  const std::string weather = "It is Rainy today.";
  const std::vector<std::string> rows = {
      "", "", " Today's Weather ", std::string(kShortSeparator), weather, "", placed({{40, "<MORE>"}}),
  };
  EXPECT_TRUE(rowsAre(shown.text(), rows));
  EXPECT_TRUE(rowsAre(shown.foregroundText(), {"", "", painted(rows[2], 'f'), painted(rows[3], 'a'), painted(weather, '2'),
                                               "", painted(rows[6], 'a')}));
  EXPECT_TRUE(rowsAre(shown.backgroundText(), {"", "", std::string(17, '9')}));
}

TEST_F(WeatherTest, EachWeatherCanBeDrawn) {
  // A clock (hundredths since midnight) that draws each weather of the nine.
  const struct {
    int clock;
    std::string_view weather;
  } cases[] = {
      {2, "It is Hot today."},    {3, "It is Sunny today."},  {4, "It is Muggy today."},
      {14, "It is Damp today."},  {8, "It is Rainy today."},  {5, "It is Cloudy today."},
      {0, "It is Chilly today."}, {1, "It is Fair today."},   {6, "It is Windy today."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    // A fresh console, so that its generator starts anew.
    console::FakeClock fixedClock{c.clock};
    console::ScriptedDevice keys{&fixedClock};
    console::Console fresh{keys, fixedClock};
    Game start{fresh, files};
    keys.type("x");
    EXPECT_EQ(screenFunction(ScreenId::WeatherScreen)(start), ScreenId::StatsScreen);
    EXPECT_EQ(fresh.screen().rowText(5).substr(0, c.weather.size() + 1), std::string(c.weather) + " ");
  }
}

TEST_F(WeatherTest, TheGreetingIsDrawnAfterTheKey) {
  // Each key moves the clock on; the greeting's draw is seeded from the time
  // the key came, not from the time the weather was drawn. At each of these
  // clocks a key 37 hundredths later draws the greeting shown, and a key at
  // once would draw another.
  constexpr int kStep = 37;  // hundredths per key
  const struct {
    int clock;
    std::string_view greeting;
  } cases[] = {
      {2, "The streets are very crowded today. Where do you want to go?"},
      {13, "The town is deathly quiet today. Where do you want to go?"},
      {3, "Today seems like a normal day. Where do you want to go?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.clock);
    for (const int perKey : {kStep, 0}) {
      console::FakeClock movingClock{c.clock};
      console::ScriptedDevice keys{&movingClock};
      keys.setTimePerKey(std::chrono::milliseconds(perKey * 10));
      console::Console fresh{keys, movingClock};
      Game start{fresh, files};
      keys.type("x");
      screenFunction(ScreenId::WeatherScreen)(start);
      EXPECT_EQ(start.run.townGreeting == c.greeting, perKey == kStep) << start.run.townGreeting;
    }
  }
}

TEST_F(WeatherTest, EveryStartShowsTheWeatherThenTheStatsThenTheSquare) {
  device.recordScreens(true);
  device.type("xx");
  EXPECT_EQ(run(ScreenId::Startup), -1);
  const auto& seen = device.recordedScreens();
  ASSERT_EQ(seen.size(), 2U);
  EXPECT_EQ(seen[0].rowText(3).substr(0, 17), " Today's Weather ");
  EXPECT_EQ(seen[1].rowText(3).substr(0, 18), " Wanderer's Stats ");
  EXPECT_EQ(row(3), " Town Square");
  EXPECT_EQ(row(5), game.run.townGreeting);
  // Noon, and no time passes for a key: the second greeting.
  EXPECT_EQ(game.run.townGreeting, "The town is deathly quiet today. Where do you want to go?");
}

TEST_F(WeatherTest, AMissingCharacterFileStopsBeforeAnythingIsDrawn) {
  std::filesystem::remove(folder / "statz.dat");
  device.type("x");
  EXPECT_EQ(run(ScreenId::WeatherScreen), 1);
  EXPECT_EQ(screenText().find("Weather"), std::string::npos);
  EXPECT_NE(screenText().find("File not found"), std::string::npos);
}

}  // namespace
}  // namespace game::testing
