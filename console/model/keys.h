// Key texts, as the screens compare them.
//
// Offered to: every screen, the devices and the line entry. An ordinary key is
// a one-character text ("f", "F", "?", "\r" for Enter, "\x1b" for Esc, "\b" for
// Backspace); an extended key (arrows, F1 to F12, Home, End, PgUp, PgDn,
// Insert, Delete) is a two-character text: character 0, then the key's PC scan
// code, so it never equals a one-character menu key.
#pragma once

#include <string>

namespace console {

using KeyText = std::string;

inline constexpr char kEnter = '\r';
inline constexpr char kEscape = '\x1b';
inline constexpr char kBackspace = '\b';

// PC scan codes of the extended keys.
namespace scan {
inline constexpr unsigned char kF1 = 0x3B;  // F1..F10 are 0x3B..0x44
inline constexpr unsigned char kF11 = 0x85;
inline constexpr unsigned char kF12 = 0x86;
inline constexpr unsigned char kHome = 0x47;
inline constexpr unsigned char kUp = 0x48;
inline constexpr unsigned char kPageUp = 0x49;
inline constexpr unsigned char kLeft = 0x4B;
inline constexpr unsigned char kRight = 0x4D;
inline constexpr unsigned char kEnd = 0x4F;
inline constexpr unsigned char kDown = 0x50;
inline constexpr unsigned char kPageDown = 0x51;
inline constexpr unsigned char kInsert = 0x52;
inline constexpr unsigned char kDelete = 0x53;
}  // namespace scan

inline KeyText extendedKey(unsigned char scanCode) {
  return KeyText{'\0', static_cast<char>(scanCode)};
}

}  // namespace console
