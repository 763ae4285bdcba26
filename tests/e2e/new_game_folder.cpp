/*
 * Checks what a first start left on disk and on screen: the folder check compares names, then
 * bytes, then the mode, stopping at the first mismatch.
 */
#include "new_game_folder.h"

#include <algorithm>

namespace e2e {

std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error_code overloads a missing folder gives an empty list instead of an exception,
  // and a failed step ends the loop.
  for (std::filesystem::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
    names.push_back(entry->path().filename().string());
  }
  // Directory order is unspecified, and holdsANewGame compares against a sorted list.
  std::sort(names.begin(), names.end());
  return names;
}

::testing::AssertionResult holdsANewGame(const std::filesystem::path& folder) {
  const std::vector<std::string> names = namesIn(folder);
  if (names != std::vector<std::string>{"PSAV.DAT", "TIME.DAT"}) {
    std::string listed;
    for (const std::string& name : names) listed += " " + name;
    return ::testing::AssertionFailure() << folder << " holds:" << listed;
  }
  if (fileBytes(folder / "PSAV.DAT") != kNewGameFlag || fileBytes(folder / "TIME.DAT") != kNewGameDate)
    return ::testing::AssertionFailure() << folder << " holds another PSAV.DAT or TIME.DAT than a new game's";
  if (modeOf(folder) != 0700U) return ::testing::AssertionFailure() << folder << " has mode " << std::oct << modeOf(folder);
  return ::testing::AssertionSuccess();
}

std::vector<std::string> wannaPlayRows() {
  // Nine empty rows put the question on row 10 and the key prompt on row 14.
  return {"", "", "", "", "", "", "", "", "", placed({{20, "Ya wanna play?"}}), placed({{20, "(Y)es"}}),
          placed({{20, "(N)o"}}), "", placed({{20, "<Press a key, bub>"}})};
}

void declineCreation(const TmuxSession& game) {
  ASSERT_TRUE(game.waitFor("Press a key, bub")) << game.pane();
  // Not fatal, so after a mismatch the game is still answered and waited for.
  EXPECT_TRUE(rowsAre(game.rows(), wannaPlayRows()));
  game.type("n");
  EXPECT_EQ(game.waitForExit(), 0) << game.pane();
}

}  // namespace e2e
