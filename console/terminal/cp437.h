// Code page 437: the console's 8-bit characters and the glyphs they show.
//
// Offered to: the terminal device (drawing cells, reading typed characters),
// the key decoder and their tests. Every byte, control bytes included, stands
// for a visible glyph, so drawing a cell never sends a control character.
#pragma once

#include <optional>
#include <string>

namespace console::cp437 {

// The Unicode code point of the glyph byte `byte` shows. Byte 0 shows a blank;
// bytes 1 to 31 and 127 show the classic symbols (smileys, card suits, arrows,
// the house), 128 to 255 the accented letters, lines, shades and signs.
char32_t glyph(unsigned char byte);

// The byte whose glyph is `codePoint`, for a character typed on a Unicode
// keyboard; nothing when code page 437 has no such glyph. Printable ASCII maps
// to itself. ASCII control code points are not glyphs and map to nothing.
std::optional<unsigned char> byteFor(char32_t codePoint);

// A printable ASCII character (32 to 126) that looks like the glyph, for
// terminals that cannot show Unicode: letters without their accents, '+' for
// line corners, '#' for blocks and so on.
char asciiApproximation(unsigned char byte);

// How a terminal can show glyphs.
enum class GlyphSet { Unicode, Ascii };

// What the terminal is given to draw for a byte: the glyph, or its ASCII
// approximation. Never a control character (below 32, or 127 to 159).
char32_t displayed(unsigned char byte, GlyphSet set);

// The UTF-8 bytes of a code point (no checks; the callers give glyphs).
std::string utf8(char32_t codePoint);

}  // namespace console::cp437
