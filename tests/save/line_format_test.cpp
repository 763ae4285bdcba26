#include "save/line_format.h"

#include <gtest/gtest.h>

namespace save {
namespace {

TEST(LineWriter, ItemsCommasAndCrLf) {
  LineWriter line;
  line.text(" Club").number(500.0).number(-3.0).number(0.5).number(12345678.0F).endLine().number(0.0).endLine();
  EXPECT_EQ(line.bytes(), "\" Club\",500,-3,.5,1.234568E+07\r\n0\r\n");
}

TEST(ItemReader, ReadsItemsAcrossLineEnds) {
  ItemReader reader("  \"a, b\",1.5\r\n-2,8.796093022208D+15, x \r\n");
  EXPECT_EQ(reader.text(), "a, b");
  EXPECT_EQ(reader.number(), 1.5);
  EXPECT_EQ(reader.number(), -2);
  EXPECT_EQ(reader.number(), 8796093022208000.0);
  EXPECT_EQ(reader.text(), "x");
  EXPECT_EQ(reader.number(), std::nullopt);
  EXPECT_EQ(reader.problem(), ReadProblem::PastEnd);
}

TEST(ItemReader, ASingleReadsBackRounded) {
  ItemReader reader("1.234568E+07");
  EXPECT_EQ(reader.single(), 12345680.0F);
}

TEST(ItemReader, ProblemsAreReportedAndSticky) {
  ItemReader notANumber("abc,1");
  EXPECT_EQ(notANumber.number(), std::nullopt);
  EXPECT_EQ(notANumber.problem(), ReadProblem::NotANumber);
  EXPECT_EQ(notANumber.number(), std::nullopt);

  ItemReader tooLarge("1E+39");
  EXPECT_EQ(tooLarge.single(), std::nullopt);
  EXPECT_EQ(tooLarge.problem(), ReadProblem::TooLarge);
}

}  // namespace
}  // namespace save
