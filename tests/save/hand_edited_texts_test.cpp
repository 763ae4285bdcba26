// Files edited by hand with a double quote inside an unquoted text (the
// fuzzing of the readers found `O "N!"` read as a text holding quotes, which
// the writer then wrote in a form that no longer read back). A text read from
// a file never holds a double quote, and what was read is written back in a
// form that reads back the same.
#include <gtest/gtest.h>

#include <string>

#include "save/game_files.h"

namespace save {
namespace {

bool holdsAQuote(const std::string& text) { return text.find('"') != std::string::npos; }

TEST(HandEditedTexts, AQuoteInsideAnUnquotedTextIsDroppedAndTheFileWritesBackReadably) {
  const std::string restOfPlayer = ",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10,0\r\n";
  const std::string secondStatsLine = "0,1,500,500,10,1\r\n";
  struct Case {
    const char* file;
    std::string bytes;
    std::string text;  // the text item as read
  } cases[] = {
      {kDateFile, "O \"N!\"\r\n", "O N!"},
      {kDateFile, "03-07-\"2025\"\r\n", "03-07-2025"},
      {kDateFile, "\"\r\n", ""},
      {kStatsFile, "15,11,13,9,O \"N!\",\" NO!\",1\r\n" + secondStatsLine, "O N!"},
      {kStatsFile, "15,11,13,9,\"\"\" YES!\",\" NO!\",1\r\n" + secondStatsLine, ""},
      {kPlayerFile, "Sir \"Bold\" Wanderer" + restOfPlayer, "Sir Bold Wanderer"},
      {kPlayerFile, "Wan\"der" + restOfPlayer, "Wander"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " [" + c.bytes + "]");
    const std::string file = c.file;
    if (file == kDateFile) {
      const std::string date = parseDate(c.bytes);
      EXPECT_EQ(date, c.text);
      EXPECT_EQ(parseDate(dateFileBytes(date)), date);
    } else if (file == kStatsFile) {
      const StatsRecord stats = parseStats(c.bytes);
      EXPECT_EQ(stats.masterFoughtToday, c.text);
      EXPECT_FALSE(holdsAQuote(stats.spareFlag));
      const std::string written = statsFileBytes(stats);
      EXPECT_EQ(statsFileBytes(parseStats(written)), written);
    } else {
      const CharacterRecord character = parseCharacter(c.bytes);
      EXPECT_EQ(character.name, c.text);
      EXPECT_FALSE(holdsAQuote(character.weapon) || holdsAQuote(character.armor) || holdsAQuote(character.sex));
      const std::string written = characterFileBytes(character);
      EXPECT_EQ(characterFileBytes(parseCharacter(written)), written);
    }
  }
}

}  // namespace
}  // namespace save
