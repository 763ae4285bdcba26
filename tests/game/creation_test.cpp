#include <gtest/gtest.h>

#include "game/creation.h"
#include "game_fixture.h"

namespace game::testing {
namespace {

class CreationTest : public GameFixture {};

TEST_F(CreationTest, NOnWannaPlayEndsAndWritesNothing) {
  writeFile("PSAV.DAT", "0\r\n");
  device.type("n");
  EXPECT_EQ(run(), 0);
  EXPECT_FALSE(fileExists("PLAYER.DAT"));
  EXPECT_EQ(row(10), std::string(19, ' ') + "Ya wanna play?");
}

}  // namespace
}  // namespace game::testing
