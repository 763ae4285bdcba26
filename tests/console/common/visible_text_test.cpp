/*
 * Checks how console::visibleText turns arbitrary bytes into text fit to show. One table pairs
 * inputs with their exact outputs, and a second test passes in all 256 byte values and inspects
 * the output byte by byte. Control bytes and bytes that form no valid UTF-8 come out as escapes,
 * while whole characters pass through.
 */
#include "console/common/visible_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  std::string text;
  std::string shown;
};

TEST(VisibleText, ControlBytesBecomeEscapesAndTextStays) {
  const Case cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"x\x1b]0;PWN\a", "x\\e]0;PWN\\a"},
      {"a\tb\nc\rd\b\v\f", "a\\tb\\nc\\rd\\b\\v\\f"},
      {std::string("nul\0byte", 8), "nul\\x00byte"},
      {"del\x7f", "del\\x7F"},
      {"back\\slash", "back\\\\slash"},
      {"caf\xc3\xa9 \xe2\x99\xaa", "caf\xc3\xa9 \xe2\x99\xaa"},  // é and ♪ are characters
      {"csi\xc2\x9b" "31m", "csi\\xC2\\x9B31m"},                   // U+009B is a C1 control
      {"raw\x9b", "raw\\x9B"},                                     // a lone 8-bit byte
      {"over\xc0\xaf", "over\\xC0\\xAF"},                          // an overlong slash
      {"cut\xe2\x99", "cut\\xE2\\x99"},                            // a sequence cut short
      {"sur\xed\xa0\x80", "sur\\xED\\xA0\\x80"},                   // a surrogate
  };
  for (const Case& c : cases) EXPECT_EQ(console::visibleText(c.text), c.shown) << c.shown;
}

TEST(VisibleText, NoByteBelowSpaceOrDelSurvives) {
  std::string every;
  // In this rising order a lead byte such as 0xC2 is followed by 0xC3, which continues nothing, so
  // no valid sequence forms and the output must be plain ASCII.
  for (int b = 0; b < 256; ++b) every += static_cast<char>(b);
  const std::string shown = console::visibleText(every);
  for (char c : shown) {
    const auto byte = static_cast<unsigned char>(c);
    EXPECT_FALSE(byte < 0x20 || byte == 0x7F || byte >= 0x80) << static_cast<int>(byte);
  }
}

}  // namespace
