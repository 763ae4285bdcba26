// The key decoder: turns the bytes a terminal sends into the console's key
// texts. Pure: it is fed bytes and the time they came, so escape timing is
// tested without a terminal.
//
// Offered to: the terminal device, its tests and the fuzz targets.
//
// What comes out:
// - Typed text is read as UTF-8; a character code page 437 holds becomes its
//   byte as a one-character key, any other character is dropped. A glyph that
//   stands at a control position (U+263A ☺ is 01, U+25D8 ◘ 08, U+2190 ← 1B,
//   U+2302 ⌂ 7F, ...) is dropped too: glyphs are never control keys.
// - Enter (CR or LF) gives "\r", Backspace (DEL or BS) "\b", Tab "\t"; other
//   control bytes but NUL are keys of their own, as a PC keyboard gives them.
// - Escape sequences (CSI "ESC [" and SS3 "ESC O" forms, with or without
//   modifier parameters such as ESC [ 1 ; 5 A) of the arrows, Home, End, PgUp,
//   PgDn, Insert, Delete and F1 to F12 give the extended key (character 0 and
//   the PC scan code); modifiers are ignored. Any other sequence is swallowed
//   whole, however long it runs; nothing of it reaches the game.
// - An Esc with nothing after it becomes the Esc key once kEscapeWait has
//   passed. An Esc followed by a byte that cannot start a sequence is the Esc
//   key, then that byte's key. A sequence cut short (no byte for kEscapeWait)
//   is dropped.
// At most a few bytes are held at any time, whatever the input.
#pragma once

#include <chrono>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/model/keys.h"

namespace console {

class KeyDecoder {
 public:
  using Clock = std::chrono::steady_clock;
  // A lone Esc is taken as the Esc key when nothing follows within this time.
  static constexpr std::chrono::milliseconds kEscapeWait{25};
  // The longest sequence kept to be read; longer ones are skipped unread.
  static constexpr std::size_t kLongestSequence = 16;

  // Feeds bytes that arrived at `now`.
  void feed(std::string_view bytes, Clock::time_point now);
  // Takes the next complete key, if any; an Esc with nothing after it becomes
  // a key once kEscapeWait has passed since it came.
  std::optional<KeyText> next(Clock::time_point now);
  // How long until a pending Esc or sequence is settled (zero when it is due);
  // nothing when none waits.
  std::optional<std::chrono::milliseconds> pendingDeadline(Clock::time_point now) const;

 private:
  enum class State {
    Ground,         // between keys
    Escape,         // an Esc came
    Csi,            // ESC [ and the bytes after it, kept in pending_
    CsiSkip,        // a sequence too long to keep, skipped to its final byte
    Ss3,            // ESC O and its parameters, kept in pending_
    LinuxFunction,  // ESC [ [ (the Linux console's F1 to F5)
    Utf8,           // inside a multi-byte character
  };

  void take(unsigned char byte);
  void takeInGround(unsigned char byte);
  void takeUtf8(unsigned char byte);
  void finishCsi(unsigned char final);
  void finishSs3(unsigned char final);
  void settleIfDue(Clock::time_point now);
  bool waitsForMore() const;

  State state_ = State::Ground;
  std::string pending_;
  Clock::time_point lastByte_{};
  char32_t utf8Value_ = 0;
  int utf8Missing_ = 0;
  char32_t utf8Lowest_ = 0;
  std::deque<KeyText> keys_;
};

}  // namespace console
