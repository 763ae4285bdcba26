#include "console/terminal/cp437.h"

#include <array>
#include <string_view>

namespace console::cp437 {

namespace {

// Bytes 0 to 31: byte 0 is a blank, the others are the symbols the PC's
// character generator draws for them.
constexpr std::u32string_view kLowGlyphs = U" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼";
constexpr char32_t kHouse = U'⌂';  // byte 127
// Bytes 128 to 255.
constexpr std::u32string_view kHighGlyphs =
    U"ÇüéâäàåçêëèïîìÄÅ"
    U"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    U"áíóúñÑªº¿⌐¬½¼¡«»"
    U"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    U"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    U"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    U"αßΓπΣσµτΦΘΩδ∞φε∩"
    U"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";
static_assert(kLowGlyphs.size() == 32);
static_assert(kHighGlyphs.size() == 128);

// ASCII look-alikes, in the same order as the glyph tables.
constexpr std::string_view kLowAscii = " oo*****#o#mf~~*><|!PS-|^v><L-^v";
constexpr char kHouseAscii = '^';
constexpr std::string_view kHighAscii =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#_||-"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";
static_assert(kLowAscii.size() == 32);
static_assert(kHighAscii.size() == 128);

// Other code points a keyboard may send for a glyph the table shows once.
struct Alias {
  char32_t codePoint;
  unsigned char byte;
};
constexpr std::array kAliases{
    Alias{U'β', 0xE1},       // the sharp s is drawn like a beta
    Alias{U'\u03BC', 0xE6},  // Greek mu, for the micro sign
    Alias{U'\u2126', 0xEA},  // the ohm sign, for omega
};

}  // namespace

char32_t glyph(unsigned char byte) {
  if (byte < 32) return kLowGlyphs[byte];
  if (byte == 127) return kHouse;
  if (byte >= 128) return kHighGlyphs[byte - 128U];
  return byte;
}

std::optional<unsigned char> byteFor(char32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<unsigned char>(codePoint);
  if (codePoint < 128) return std::nullopt;
  for (unsigned index = 1; index < kLowGlyphs.size(); ++index) {
    if (kLowGlyphs[index] == codePoint) return static_cast<unsigned char>(index);
  }
  if (codePoint == kHouse) return static_cast<unsigned char>(127);
  for (unsigned index = 0; index < kHighGlyphs.size(); ++index) {
    if (kHighGlyphs[index] == codePoint) return static_cast<unsigned char>(128 + index);
  }
  for (const Alias& alias : kAliases) {
    if (alias.codePoint == codePoint) return alias.byte;
  }
  return std::nullopt;
}

char asciiApproximation(unsigned char byte) {
  if (byte < 32) return kLowAscii[byte];
  if (byte == 127) return kHouseAscii;
  if (byte >= 128) return kHighAscii[byte - 128U];
  return static_cast<char>(byte);
}

char32_t displayed(unsigned char byte, GlyphSet set) {
  return set == GlyphSet::Unicode ? glyph(byte) : static_cast<char32_t>(asciiApproximation(byte));
}

std::string utf8(char32_t codePoint) {
  std::string bytes;
  const auto put = [&bytes](char32_t value) { bytes += static_cast<char>(value); };
  if (codePoint < 0x80) {
    put(codePoint);
  } else if (codePoint < 0x800) {
    put(0xC0 | (codePoint >> 6));
    put(0x80 | (codePoint & 0x3F));
  } else if (codePoint < 0x10000) {
    put(0xE0 | (codePoint >> 12));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  } else {
    put(0xF0 | (codePoint >> 18));
    put(0x80 | ((codePoint >> 12) & 0x3F));
    put(0x80 | ((codePoint >> 6) & 0x3F));
    put(0x80 | (codePoint & 0x3F));
  }
  return bytes;
}

}  // namespace console::cp437
