#include "console/terminal/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <clocale>
#include <cstring>
#include <cwchar>
#include <set>

#include "console/terminal/key_decoder.h"

namespace console::cp437 {
namespace {

bool isControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

TEST(CodePage437, EveryByteShowsAPrintableGlyph) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int byte = 0; byte < 256; ++byte) {
    const char32_t shown = glyph(static_cast<unsigned char>(byte));
    EXPECT_FALSE(isControl(shown)) << byte;
    // Surrogates are not characters and have no valid UTF-8 form.
    EXPECT_FALSE(shown >= 0xD800 && shown <= 0xDFFF) << byte;
    EXPECT_LE(shown, 0xFFFFU) << byte;
  }
}

TEST(CodePage437, EveryGlyphHasTheWidthOfOneCell) {
  // wcwidth answers according to the LC_CTYPE locale, so a UTF-8 one has to be set first.
  if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale here";
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(wcwidth(static_cast<wchar_t>(glyph(static_cast<unsigned char>(byte)))), 1) << byte;
  }
  // The locale belongs to the whole process; later tests get back the one a C program starts with.
  std::setlocale(LC_CTYPE, "C");
}

TEST(CodePage437, PrintableAsciiIsItself) {
  for (unsigned char byte = 0x20; byte < 0x7F; ++byte) {
    EXPECT_EQ(glyph(byte), byte);
    EXPECT_EQ(byteFor(byte), byte);
    EXPECT_EQ(asciiApproximation(byte), static_cast<char>(byte));
  }
}

TEST(CodePage437, TheControlBytesShowTheClassicSymbols) {
  const struct {
    unsigned char byte;
    char32_t glyph;
  } symbols[] = {
      {0x00, U' '}, {0x01, U'☺'}, {0x02, U'☻'}, {0x03, U'♥'}, {0x07, U'•'}, {0x08, U'◘'}, {0x0A, U'◙'},
      {0x0D, U'♪'}, {0x10, U'►'}, {0x13, U'‼'}, {0x1A, U'→'}, {0x1B, U'←'}, {0x1F, U'▼'}, {0x7F, U'⌂'},
  };
  for (const auto& symbol : symbols) EXPECT_EQ(glyph(symbol.byte), symbol.glyph) << int{symbol.byte};
}

// The C library's own code page 437 converter is an independent source for
// the upper half.
TEST(CodePage437, TheUpperHalfMatchesTheCLibrarysConverter) {
  // The target encoding comes first, then the source. Naming the byte order keeps a byte order
  // mark out of the output, so four bytes are enough.
  const iconv_t converter = iconv_open("UTF-32LE", "IBM437");
  if (converter == reinterpret_cast<iconv_t>(-1)) GTEST_SKIP() << "no IBM437 converter here";
  for (int byte = 0x80; byte < 0x100; ++byte) {
    char in = static_cast<char>(byte);
    char out[4] = {};
    // iconv advances the pointers and lowers the counts, so they are set up anew for each byte.
    char* inPointer = &in;
    char* outPointer = out;
    std::size_t inLeft = 1;
    std::size_t outLeft = sizeof out;
    ASSERT_NE(iconv(converter, &inPointer, &inLeft, &outPointer, &outLeft), static_cast<std::size_t>(-1)) << byte;
    char32_t expected = 0;
    // The lowest byte comes first, so the value is built from the last one down: E9 00 00 00 gives
    // 0xE9. The cast keeps bytes from 0x80 up from turning negative.
    for (int i = 3; i >= 0; --i) expected = (expected << 8) | static_cast<unsigned char>(out[i]);
    EXPECT_EQ(glyph(static_cast<unsigned char>(byte)), expected) << byte;
  }
  iconv_close(converter);
}

TEST(CodePage437, TheReverseLookupFindsEveryByteAgain) {
  std::set<char32_t> seen;
  // Starts at 1 because byte 0 shows the same blank as 0x20 and would fail the uniqueness check.
  for (int byte = 1; byte < 256; ++byte) {
    const char32_t shown = glyph(static_cast<unsigned char>(byte));
    EXPECT_TRUE(seen.insert(shown).second) << "glyph shown twice, by byte " << byte;
    EXPECT_EQ(byteFor(shown), byte) << byte;
  }
  // Byte 0 shows a blank, which types as the blank.
  EXPECT_EQ(byteFor(glyph(0)), 0x20);
}

TEST(CodePage437, ControlCodePointsAndForeignCharactersHaveNoByte) {
  // byteFor takes the character shown, not the byte's number: U'☺' gives 1, but code point 1 gives
  // nothing.
  for (char32_t codePoint = 0; codePoint < 0x20; ++codePoint) EXPECT_EQ(byteFor(codePoint), std::nullopt) << static_cast<unsigned>(codePoint);
  for (char32_t codePoint = 0x7F; codePoint <= 0x9F; ++codePoint) EXPECT_EQ(byteFor(codePoint), std::nullopt) << static_cast<unsigned>(codePoint);
  for (const char32_t foreign : {U'€', U'中', U'Ā', U'\U0001F600', U'™'}) {
    EXPECT_EQ(byteFor(foreign), std::nullopt) << static_cast<unsigned>(foreign);
  }
}

TEST(CodePage437, AsciiApproximationsArePrintableAscii) {
  for (int byte = 0; byte < 256; ++byte) {
    const char shown = asciiApproximation(static_cast<unsigned char>(byte));
    EXPECT_GE(shown, 0x20) << byte;
    EXPECT_LT(shown, 0x7F) << byte;
  }
  EXPECT_EQ(asciiApproximation(0x82), 'e');  // é
  EXPECT_EQ(asciiApproximation(0x8E), 'A');  // Ä
  EXPECT_EQ(asciiApproximation(0xC9), '+');  // ╔
  EXPECT_EQ(asciiApproximation(0xCD), '=');  // ═
  EXPECT_EQ(asciiApproximation(0xDB), '#');  // █
}

TEST(CodePage437, Utf8OfOneToFourBytes) {
  EXPECT_EQ(utf8(U'A'), "A");
  EXPECT_EQ(utf8(U'é'), "\xc3\xa9");
  EXPECT_EQ(utf8(U'░'), "\xe2\x96\x91");
  // Lies above 0xFFFF, beyond what glyph returns, so only this line reaches the four-byte form.
  EXPECT_EQ(utf8(U'\U0001F600'), "\xf0\x9f\x98\x80");
}

// A glyph typed on a UTF-8 keyboard reaches the game as the byte that shows it.
// Glyphs of the control positions (1 to 31, 127) are dropped: they would
// read as control keys.
TEST(CodePage437, EveryTypedGlyphOutsideTheControlPositionsReachesTheGameAsItsByte) {
  for (int byte = 1; byte < 256; ++byte) {
    KeyDecoder decoder;
    const KeyDecoder::Clock::time_point now{};
    decoder.feed(utf8(glyph(static_cast<unsigned char>(byte))), now);
    if (byte >= 32 && byte != 127) {
      EXPECT_EQ(decoder.next(now), KeyText(1, static_cast<char>(byte))) << byte;
    }
    // For a glyph that was delivered, this shows that it came as one key only; for a control
    // position, that nothing came at all.
    EXPECT_EQ(decoder.next(now), std::nullopt) << byte;
  }
}

}  // namespace
}  // namespace console::cp437
