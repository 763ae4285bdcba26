/*
 * Copies a text while replacing the bytes a terminal could act on with readable escapes.
 * visibleText walks the bytes and passes those from 0x80 up to utf8Length, which decides whether a
 * whole character can be copied or a single byte must be escaped.
 */
#include "console/common/visible_text.h"

#include <cstdio>

namespace console {

namespace {

void appendHex(std::string& out, unsigned char byte) {
  char escaped[5];
  std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
  out += escaped;
}

// The length of the valid UTF-8 sequence starting at `at`, or 0 when the
// bytes there are not one (overlong forms and surrogates included).
std::size_t utf8Length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(at);
  std::size_t length = 0;
  unsigned least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    least = 0x10000;
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  // The shift leaves the lead byte's payload bits: the mask is 0x1F for length 2, 0x0F for 3 and
  // 0x07 for 4. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
  unsigned code = lead & (0x7Fu >> length);
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(at + i) & 0xC0) != 0x80) return 0;
    code = (code << 6) | (byte(at + i) & 0x3Fu);
  }
  // The lower bound catches overlong forms: E0 80 80 decodes to 0, which is below 0x800.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string visibleText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte < 0x7F) {
      // Doubled so that a backslash in the text cannot be taken for the start of an escape.
      if (byte == '\\') out += '\\';
      out += static_cast<char>(byte);
      ++at;
      continue;
    }
    if (byte >= 0x80) {
      const std::size_t length = utf8Length(text, at);
      // U+0080 to U+009F (C2 80 to C2 9F) are the C1 controls.
      const bool c1Control = length == 2 && byte == 0xC2 && static_cast<unsigned char>(text[at + 1]) < 0xA0;
      if (length > 0 && !c1Control) {
        out.append(text, at, length);
        at += length;
      } else {
        // Only one byte is consumed, so reading resumes at the next: E2 41 becomes \xE2 followed
        // by A. For a C1 control the second byte is then escaped by itself, as it cannot lead a
        // sequence.
        appendHex(out, byte);
        ++at;
      }
      continue;
    }
    switch (byte) {
      case '\a': out += "\\a"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\v': out += "\\v"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      case 0x1B: out += "\\e"; break;
      default: appendHex(out, byte);
    }
    ++at;
  }
  return out;
}

}  // namespace console
