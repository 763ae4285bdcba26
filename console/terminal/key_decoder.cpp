#include "console/terminal/key_decoder.h"

#include <array>

#include "console/terminal/cp437.h"

namespace console {

namespace {

constexpr unsigned char kEscapeByte = 0x1B;

// Keys named by the final letter of a sequence (ESC [ A, ESC O A, ESC [ 1 ; 5 A).
struct LetterKey {
  unsigned char final;
  unsigned char scan;
};
constexpr std::array kLetterKeys{
    LetterKey{'A', scan::kUp},       LetterKey{'B', scan::kDown},     LetterKey{'C', scan::kRight},
    LetterKey{'D', scan::kLeft},     LetterKey{'H', scan::kHome},     LetterKey{'F', scan::kEnd},
    LetterKey{'P', scan::kF1},       LetterKey{'Q', scan::kF1 + 1},   LetterKey{'R', scan::kF1 + 2},
    LetterKey{'S', scan::kF1 + 3},
    // Shifted (CSI) and control (SS3) arrows of rxvt.
    LetterKey{'a', scan::kUp},       LetterKey{'b', scan::kDown},     LetterKey{'c', scan::kRight},
    LetterKey{'d', scan::kLeft},
};

// Keys named by the number of a sequence ending in '~' (ESC [ 5 ~, ESC [ 5 ; 5 ~),
// or in '^', '@' or '$' as rxvt sends them with modifiers.
struct NumberKey {
  int number;
  unsigned char scan;
};
constexpr std::array kNumberKeys{
    NumberKey{1, scan::kHome},       NumberKey{2, scan::kInsert},     NumberKey{3, scan::kDelete},
    NumberKey{4, scan::kEnd},        NumberKey{5, scan::kPageUp},     NumberKey{6, scan::kPageDown},
    NumberKey{7, scan::kHome},       NumberKey{8, scan::kEnd},        NumberKey{11, scan::kF1},
    NumberKey{12, scan::kF1 + 1},    NumberKey{13, scan::kF1 + 2},    NumberKey{14, scan::kF1 + 3},
    NumberKey{15, scan::kF1 + 4},    NumberKey{17, scan::kF1 + 5},    NumberKey{18, scan::kF1 + 6},
    NumberKey{19, scan::kF1 + 7},    NumberKey{20, scan::kF1 + 8},    NumberKey{21, scan::kF1 + 9},
    NumberKey{23, scan::kF11},       NumberKey{24, scan::kF12},
};

bool isFinal(unsigned char byte) { return byte >= 0x40 && byte <= 0x7E; }
bool isParameterOrIntermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x3F; }
bool isParameter(unsigned char byte) { return byte >= 0x30 && byte <= 0x3F; }
bool isDigitsAndSemicolons(std::string_view text) {
  for (const char c : text) {
    if ((c < '0' || c > '9') && c != ';') return false;
  }
  return true;
}

std::optional<unsigned char> letterKey(unsigned char final) {
  for (const LetterKey& key : kLetterKeys) {
    if (key.final == final) return key.scan;
  }
  return std::nullopt;
}

std::optional<unsigned char> numberKey(int number) {
  for (const NumberKey& key : kNumberKeys) {
    if (key.number == number) return key.scan;
  }
  return std::nullopt;
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes, Clock::time_point now) {
  settleIfDue(now);
  for (const char c : bytes) take(static_cast<unsigned char>(c));
  if (!bytes.empty()) lastByte_ = now;
}

std::optional<KeyText> KeyDecoder::next(Clock::time_point now) {
  settleIfDue(now);
  if (keys_.empty()) return std::nullopt;
  KeyText key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

std::optional<std::chrono::milliseconds> KeyDecoder::pendingDeadline(Clock::time_point now) const {
  if (!waitsForMore()) return std::nullopt;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(lastByte_ + kEscapeWait - now);
  return left.count() > 0 ? left : std::chrono::milliseconds(0);
}

bool KeyDecoder::waitsForMore() const { return state_ != State::Ground && state_ != State::Utf8; }

void KeyDecoder::settleIfDue(Clock::time_point now) {
  if (!waitsForMore() || now - lastByte_ < kEscapeWait) return;
  // A lone Esc is the Esc key; a sequence cut short is dropped.
  if (state_ == State::Escape) keys_.push_back(KeyText(1, kEscape));
  state_ = State::Ground;
  pending_.clear();
}

void KeyDecoder::take(unsigned char byte) {
  switch (state_) {
    case State::Ground:
      takeInGround(byte);
      return;
    case State::Escape:
      if (byte == '[' || byte == 'O') {
        state_ = byte == '[' ? State::Csi : State::Ss3;
        pending_.clear();
        return;
      }
      keys_.push_back(KeyText(1, kEscape));
      state_ = State::Ground;
      takeInGround(byte);
      return;
    case State::Csi:
      if (pending_.empty() && byte == '[') {
        state_ = State::LinuxFunction;
      } else if (isFinal(byte) || (byte == '$' && !pending_.empty() && isDigitsAndSemicolons(pending_))) {
        finishCsi(byte);
        pending_.clear();
        state_ = State::Ground;
      } else if (isParameterOrIntermediate(byte)) {
        if (pending_.size() < kLongestSequence) {
          pending_ += static_cast<char>(byte);
        } else {
          pending_.clear();
          state_ = State::CsiSkip;
        }
      } else {
        // Not part of any sequence: drop what came so far, and read the byte afresh.
        pending_.clear();
        state_ = State::Ground;
        takeInGround(byte);
      }
      return;
    case State::CsiSkip:
      if (isFinal(byte)) {
        state_ = State::Ground;
      } else if (!isParameterOrIntermediate(byte)) {
        state_ = State::Ground;
        takeInGround(byte);
      }
      return;
    case State::Ss3:
      if (isFinal(byte)) {
        finishSs3(byte);
        pending_.clear();
        state_ = State::Ground;
      } else if (isParameter(byte)) {
        if (pending_.size() < kLongestSequence) {
          pending_ += static_cast<char>(byte);
        } else {
          pending_.clear();
          state_ = State::CsiSkip;
        }
      } else {
        pending_.clear();
        state_ = State::Ground;
        takeInGround(byte);
      }
      return;
    case State::LinuxFunction:
      state_ = State::Ground;
      if (byte >= 'A' && byte <= 'E') {
        keys_.push_back(extendedKey(static_cast<unsigned char>(scan::kF1 + (byte - 'A'))));
      } else if (byte < 0x20 || byte > 0x7E) {
        takeInGround(byte);
      }
      return;
    case State::Utf8:
      takeUtf8(byte);
      return;
  }
}

void KeyDecoder::takeInGround(unsigned char byte) {
  if (byte == kEscapeByte) {
    state_ = State::Escape;
  } else if (byte == '\r' || byte == '\n') {
    keys_.push_back(KeyText(1, kEnter));
  } else if (byte == 0x7F || byte == 0x08) {
    keys_.push_back(KeyText(1, kBackspace));
  } else if (byte == 0) {
    // NUL (Ctrl+Space) would read as the start of an extended key.
  } else if (byte < 0x80) {
    keys_.push_back(KeyText(1, static_cast<char>(byte)));
  } else if (byte >= 0xC2 && byte <= 0xDF) {
    state_ = State::Utf8;
    utf8Value_ = byte & 0x1FU;
    utf8Missing_ = 1;
    utf8Lowest_ = 0x80;
  } else if (byte >= 0xE0 && byte <= 0xEF) {
    state_ = State::Utf8;
    utf8Value_ = byte & 0x0FU;
    utf8Missing_ = 2;
    utf8Lowest_ = 0x800;
  } else if (byte >= 0xF0 && byte <= 0xF4) {
    state_ = State::Utf8;
    utf8Value_ = byte & 0x07U;
    utf8Missing_ = 3;
    utf8Lowest_ = 0x10000;
  }
  // Other bytes (stray continuation bytes, 0xC0, 0xC1, 0xF5 and up) are not UTF-8.
}

void KeyDecoder::takeUtf8(unsigned char byte) {
  if ((byte & 0xC0U) != 0x80U) {
    // The character was cut short: drop it, and read the byte afresh.
    state_ = State::Ground;
    takeInGround(byte);
    return;
  }
  utf8Value_ = (utf8Value_ << 6) | (byte & 0x3FU);
  if (--utf8Missing_ > 0) return;
  state_ = State::Ground;
  const bool valid = utf8Value_ >= utf8Lowest_ && utf8Value_ <= 0x10FFFF && (utf8Value_ < 0xD800 || utf8Value_ > 0xDFFF);
  if (!valid) return;
  // A glyph whose byte is a control position (01 to 1F, 7F: the smileys,
  // arrows, notes, the house) is dropped: as a key it would act as Backspace,
  // Esc or Enter, and as a character of a name it would be saved as that
  // control byte.
  const auto character = cp437::byteFor(utf8Value_);
  if (character && *character >= 0x20 && *character != 0x7F) keys_.push_back(KeyText(1, static_cast<char>(*character)));
}

void KeyDecoder::finishCsi(unsigned char final) {
  // pending_ holds the parameters; a leading private marker or an
  // intermediate byte means a sequence no key sends.
  const std::string_view parameters = pending_;
  if (!parameters.empty() && (parameters[0] < '0' || parameters[0] > ';')) return;
  for (const char c : parameters) {
    if (c < 0x30) return;
  }
  int number = 0;
  bool hasNumber = false;
  for (const char c : parameters) {
    if (c < '0' || c > '9') break;
    if (number < 1000) number = number * 10 + (c - '0');
    hasNumber = true;
  }
  if (final == '~' || final == '^' || final == '@' || final == '$') {
    if (!hasNumber) return;
    if (const auto scan = numberKey(number)) keys_.push_back(extendedKey(*scan));
    return;
  }
  if (const auto scan = letterKey(final)) keys_.push_back(extendedKey(*scan));
}

void KeyDecoder::finishSs3(unsigned char final) {
  if (final == 'M') {  // Enter on the keypad in application mode
    keys_.push_back(KeyText(1, kEnter));
    return;
  }
  if (const auto scan = letterKey(final)) keys_.push_back(extendedKey(*scan));
}

}  // namespace console
