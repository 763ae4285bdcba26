#include "save/line_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace save {
namespace {

using namespace std::string_literals;

TEST(LineWriter, ItemsCommasAndCrLf) {
  LineWriter line;
  line.text(" Club").number(500.0).number(-3.0).number(0.5).number(12345678.0F).endLine().number(0.0).endLine();
  EXPECT_EQ(line.bytes(), "\" Club\",500,-3,.5,1.234568E+07\r\n0\r\n");
}

TEST(LineWriter, TextsAreWrittenExactlyAsHeld) {
  LineWriter line;
  line.text("  a, b").text("").text("x\0y"s).endLine();
  EXPECT_EQ(line.bytes(), "\"  a, b\",\"\",\"x\0y\"\r\n"s);
}

// Every number written is one that reads back into its field.
TEST(LineWriter, NumbersThatAreNotFiniteAreWrittenAsTheNearestReadableOne) {
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  constexpr double kDoubleMax = std::numeric_limits<double>::max();
  struct DoubleCase {
    double value;
    const char* written;
  } doubles[] = {
      {kInfinity, "1.79769313486231D+308"},
      {-kInfinity, "-1.79769313486231D+308"},
      {std::nan(""), "0"},
      // Finite, but its 15-digit form would round up beyond the largest double.
      {kDoubleMax, "1.79769313486231D+308"},
      {-kDoubleMax, "-1.79769313486231D+308"},
      {1.7e308 * 16, "1.79769313486231D+308"},
      {kLargestNumber, "1.79769313486231D+308"},
      {1.5e308, "1.5D+308"},
  };
  for (const auto& c : doubles) {
    const std::string bytes = LineWriter().number(c.value).bytes();
    EXPECT_EQ(bytes, c.written) << "value " << c.value;
    ItemReader reader(bytes);
    const auto back = reader.number();
    ASSERT_TRUE(back.has_value()) << c.written;
    EXPECT_TRUE(std::isfinite(*back)) << c.written;
  }

  struct SingleCase {
    float value;
    const char* written;
  } singles[] = {
      {std::numeric_limits<float>::infinity(), "3.402823E+38"},
      {-std::numeric_limits<float>::infinity(), "-3.402823E+38"},
      {std::nanf(""), "0"},
      {std::numeric_limits<float>::max(), "3.402823E+38"},
  };
  for (const auto& c : singles) {
    const std::string bytes = LineWriter().number(c.value).bytes();
    EXPECT_EQ(bytes, c.written) << "value " << c.value;
    ItemReader reader(bytes);
    EXPECT_TRUE(reader.single().has_value()) << c.written;
  }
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

TEST(ItemReader, EveryKindOfLineEndSeparatesItems) {
  for (const char* bytes : {"1\r\n2\r\n3\r\n", "1\n2\n3", "1\r2\r3", "1,2\r\n\r\n\r\n3", "1,\t2 ,  3"}) {
    ItemReader reader(bytes);
    EXPECT_EQ(reader.number(), 1) << bytes;
    EXPECT_EQ(reader.number(), 2) << bytes;
    EXPECT_EQ(reader.number(), 3) << bytes;
    EXPECT_EQ(reader.number(), std::nullopt) << bytes;
  }
}

TEST(ItemReader, TextItems) {
  const std::string megabyte(1 << 20, 'A');
  const std::string longest(kLongestText, 'A');
  const std::string longestB(kLongestText, 'B');
  struct Case {
    std::string bytes;
    std::string text;  // the first item
    std::string next;  // the item after it, read as a text ("" when none)
  } cases[] = {
      {"\" Club\",x", " Club", "x"},
      {"\"  a, b\",x", "  a, b", "x"},
      {"\"\",x", "", "x"},
      {"   \" Club\"", " Club", ""},
      // A missing closing quote ends the text at the line end.
      {"\"Wanderer,1,1\r\nx", "Wanderer,1,1", "x"},
      {"\"no quote", "no quote", ""},
      // What follows the closing quote up to the separator is skipped.
      {"\"ab\"cd,x", "ab", "x"},
      {"\"ab\" \"cd\",x", "ab", "x"},
      // Unquoted: taken up to the separator, blanks at either end removed,
      // double quotes dropped.
      {"Wanderer  ,x", "Wanderer", "x"},
      {"  two words \r\nx", "two words", "x"},
      {"Wan\"der\"er,x", "Wanderer", "x"},
      {"a\" ,x", "a", "x"},
      {",x", "", "x"},
      // Bytes of any value but the separators are kept.
      {"\"a\0b\x01\xff\",x"s, "a\0b\x01\xff"s, "x"},
      {"a\0b,x"s, "a\0b"s, "x"},
      // Long texts are cut; the item still ends where it ends.
      {"\"" + megabyte + "\",x", longest, "x"},
      {megabyte + ",x", longest, "x"},
      {std::string(300, '"') + "x"  + ",y", "", "y"},
      {"\"" + longestB + "\",x", longestB, "x"},
      {std::string(kLongestText, 'C') + "\"\"D,x", std::string(kLongestText, 'C'), "x"},
  };
  for (const auto& c : cases) {
    ItemReader reader(c.bytes);
    EXPECT_EQ(reader.text(), c.text) << "bytes [" << c.bytes.substr(0, 40) << "]";
    if (c.next.empty()) {
      EXPECT_EQ(reader.text(), std::nullopt) << "bytes [" << c.bytes.substr(0, 40) << "]";
    } else {
      EXPECT_EQ(reader.text(), c.next) << "bytes [" << c.bytes.substr(0, 40) << "]";
    }
  }
}

TEST(ItemReader, NumberItems) {
  using P = ReadProblem;
  struct Case {
    std::string bytes;
    std::optional<double> number;  // as a double field
    std::optional<P> problem;      // when it cannot be read
  } cases[] = {
      {"500", 500, {}},
      {"0", 0, {}},
      {"-3", -3, {}},
      {".5", 0.5, {}},
      {"-.5", -0.5, {}},
      {"+7", 7, {}},
      {"1.234568E+07", 12345680, {}},
      {"1E+07", 1e7, {}},
      {"8.796093022208D+15", 8796093022208000.0, {}},
      {"1d3", 1000, {}},
      {"1.234567E-03", 0.001234567, {}},
      {"  42 \t", 42, {}},
      {",", 0, {}},  // an empty item reads as 0
      {"  \r\n", {}, P::PastEnd},
      {"1E-400", 0, {}},
      {"1E+308", 1e308, {}},
      {"1E+39", 1e39, {}},
      {"abc", {}, P::NotANumber},
      {"12abc", {}, P::NotANumber},
      {"1 2", {}, P::NotANumber},
      {"\"1\"", {}, P::NotANumber},
      {"NaN", {}, P::NotANumber},
      {"nan", {}, P::NotANumber},
      {"Infinity", {}, P::NotANumber},
      {"-inf", {}, P::NotANumber},
      {"0x10", {}, P::NotANumber},
      {"1E", {}, P::NotANumber},
      {".", {}, P::NotANumber},
      {"-", {}, P::NotANumber},
      {"1\0"s, {}, P::NotANumber},
      {"\x89PNG", {}, P::NotANumber},
      {"1E+400", {}, P::TooLarge},
      {"-1D+400", {}, P::TooLarge},
      {"1.79769313486232D+308", {}, P::TooLarge},
      {"1" + std::string(1 << 20, '0'), {}, P::TooLarge},
      {"." + std::string(1 << 20, '0') + "1", 0, {}},
  };
  for (const auto& c : cases) {
    ItemReader reader(c.bytes);
    EXPECT_EQ(reader.number(), c.number) << "bytes [" << c.bytes.substr(0, 40) << "]";
    EXPECT_EQ(reader.problem(), c.problem) << "bytes [" << c.bytes.substr(0, 40) << "]";
  }
}

TEST(ItemReader, SingleItemsAreRoundedToTheField) {
  struct Case {
    const char* bytes;
    std::optional<float> single;
    std::optional<ReadProblem> problem;
  } cases[] = {
      {"1.234568E+07", 12345680.0F, {}},
      {"12345678", 12345678.0F, {}},  // the nearest single
      {"3.402823E+38", 3.402823e38F, {}},
      {"1E-50", 0.0F, {}},
      // 1E+28 is nearest to 9.9999994E+27, written 9.999999E+27; its
      // neighbour above is written 1E+28.
      {"1E+28", std::nextafter(1e28F, 2e28F), {}},
      {"1E+39", {}, ReadProblem::TooLarge},
      {"-1E+39", {}, ReadProblem::TooLarge},
      {"1D+300", {}, ReadProblem::TooLarge},
      {"x", {}, ReadProblem::NotANumber},
  };
  for (const auto& c : cases) {
    ItemReader reader(c.bytes);
    EXPECT_EQ(reader.single(), c.single) << c.bytes;
    EXPECT_EQ(reader.problem(), c.problem) << c.bytes;
  }
}

// A single read from its written form is written the same way again, so a
// value changes at most at its first save, never from save to save. The hard
// cases lie just below the powers of ten, where seven digits step more finely
// than above them; these are checked all, and a sample of all singles besides.
TEST(ItemReader, AWrittenSingleReadsBackToTheSameForm) {
  constexpr float kInfinity = std::numeric_limits<float>::infinity();
  std::vector<float> values;
  for (int exponent = -45; exponent <= 38; ++exponent) {
    float value = static_cast<float>(std::stod("1e" + std::to_string(exponent)));
    for (int step = 0; step < 64; ++step) value = std::nextafter(value, 0.0F);
    for (int step = 0; step < 128; ++step, value = std::nextafter(value, kInfinity)) values.push_back(value);
  }
  std::mt19937 random(7);
  for (int i = 0; i < 20000; ++i) values.push_back(std::bit_cast<float>(static_cast<std::uint32_t>(random())));

  for (const float value : values) {
    if (!std::isfinite(value)) continue;
    const std::string written = LineWriter().number(value).bytes();
    ItemReader reader(written);
    const auto back = reader.single();
    ASSERT_TRUE(back.has_value()) << written;
    ASSERT_EQ(LineWriter().number(*back).bytes(), written) << "value " << value;
  }
}

TEST(ItemReader, ProblemsAreSticky) {
  ItemReader notANumber("abc,1,\"x\"");
  EXPECT_EQ(notANumber.number(), std::nullopt);
  EXPECT_EQ(notANumber.number(), std::nullopt);
  EXPECT_EQ(notANumber.text(), std::nullopt);
  EXPECT_EQ(notANumber.problem(), ReadProblem::NotANumber);
}

TEST(ItemReader, RunningOutOfACutFileIsTooLongNotPastEnd) {
  ItemReader whole("1,2");
  ItemReader cut("1,2", true);
  for (ItemReader* reader : {&whole, &cut}) {
    EXPECT_EQ(reader->number(), 1);
    EXPECT_EQ(reader->number(), 2);
    EXPECT_EQ(reader->number(), std::nullopt);
  }
  EXPECT_EQ(whole.problem(), ReadProblem::PastEnd);
  EXPECT_EQ(cut.problem(), ReadProblem::TooLong);
}

}  // namespace
}  // namespace save
