#include <gtest/gtest.h>

#include "game/town.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

class TownTest : public GameFixture {};

TEST_F(TownTest, QuittingShowsAFarewell) {
  saveCharacter(wanderer(), wandererStats());
  device.type("xxq");
  EXPECT_EQ(run(ScreenId::WeatherScreen), 0);
  EXPECT_EQ(row(5), "    RETURNING TO THE MUNDANE WORLD...");
}

}  // namespace
}  // namespace game::testing
