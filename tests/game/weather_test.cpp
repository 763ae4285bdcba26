#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "game/weather.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

constexpr std::string_view kWeather[] = {
    "It is Hot today.",    "It is Sunny today.", "It is Muggy today.", "It is Damp today.",  "It is Rainy today.",
    "It is Cloudy today.", "It is Chilly today.", "It is Fair today.",  "It is Windy today.",
};

constexpr std::string_view kGreetings[] = {
    "The streets are very crowded today. Where do you want to go?",
    "The town is deathly quiet today. Where do you want to go?",
    "Today seems like a normal day. Where do you want to go?",
};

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
  const std::string weather = shown.rowText(5).substr(0, shown.rowText(5).find_last_not_of(' ') + 1);
  EXPECT_NE(std::find(std::begin(kWeather), std::end(kWeather), weather), std::end(kWeather)) << weather;
  const std::vector<std::string> rows = {
      "", "", " Today's Weather ", std::string(kShortSeparator), weather, "", placed({{40, "<MORE>"}}),
  };
  EXPECT_TRUE(rowsAre(shown.text(), rows));
  EXPECT_TRUE(rowsAre(shown.foregroundText(), {"", "", painted(rows[2], 'f'), painted(rows[3], 'a'), painted(weather, '2'),
                                               "", painted(rows[6], 'a')}));
  EXPECT_TRUE(rowsAre(shown.backgroundText(), {"", "", std::string(17, '9')}));
}

TEST_F(WeatherTest, EachWeatherCanBeDrawn) {
  for (int draw = 1; draw <= 9; ++draw) {
    SCOPED_TRACE(draw);
    const int at = findClock([&](ReferenceDraws& r, int h) { return r.draw(9, h) == draw; });
    ASSERT_GE(at, 0);
    // A fresh console, so that its generator starts as the reference did.
    console::FakeClock fixedClock{at};
    console::ScriptedDevice keys{&fixedClock};
    console::Console fresh{keys, fixedClock};
    Game start{fresh, files};
    keys.type("x");
    EXPECT_EQ(screenFunction(ScreenId::WeatherScreen)(start), ScreenId::StatsScreen);
    EXPECT_EQ(fresh.screen().rowText(5).substr(0, kWeather[draw - 1].size() + 1), std::string(kWeather[draw - 1]) + " ");
  }
}

TEST_F(WeatherTest, TheGreetingIsDrawnAfterTheKey) {
  // Each key moves the clock on; the greeting's draw is seeded from the time
  // the key came, not from the time the weather was drawn.
  constexpr int kStep = 37;  // hundredths per key
  for (int greeting = 1; greeting <= 3; ++greeting) {
    SCOPED_TRACE(greeting);
    const int at = findClock([&](ReferenceDraws& r, int h) {
      ReferenceDraws unchanged = r;
      r.draw(9, h);
      unchanged.draw(9, h);
      return r.draw(3, h + kStep) == greeting && unchanged.draw(3, h) != greeting;
    });
    ASSERT_GE(at, 0);
    console::FakeClock movingClock{at};
    console::ScriptedDevice keys{&movingClock};
    keys.setTimePerKey(std::chrono::milliseconds(kStep * 10));
    console::Console fresh{keys, movingClock};
    Game start{fresh, files};
    keys.type("x");
    screenFunction(ScreenId::WeatherScreen)(start);
    EXPECT_EQ(start.run.townGreeting, kGreetings[greeting - 1]);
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
  EXPECT_NE(std::find(std::begin(kGreetings), std::end(kGreetings), game.run.townGreeting), std::end(kGreetings));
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
