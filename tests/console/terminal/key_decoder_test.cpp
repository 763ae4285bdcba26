/*
 * Feeds raw terminal bytes to a KeyDecoder and compares the keys that come out with those
 * expected. Each call passes its own time, so the tests move a made-up clock forward and never
 * sleep. Bytes go in through feed(), keys come out of next() until it has none ready, and
 * pendingDeadline() tells how long a started sequence may still wait. Tables of cases share one
 * helper that expects every key at the moment of feeding, while tests of waiting, split input and
 * random input drive a decoder step by step.
 */
#include "console/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "console/terminal/cp437.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using Keys = std::vector<KeyText>;
using TimePoint = KeyDecoder::Clock::time_point;

// The zero point of the clock. Tests write times as offsets from it, such as kStart + 25ms, so the
// results do not depend on how fast the machine runs.
const TimePoint kStart{};

KeyText key(char c) { return KeyText(1, c); }
// Takes an unsigned char so that code page bytes from 0x80 up can be written as plain numbers,
// whether or not char is signed.
KeyText byteKey(unsigned char c) { return KeyText(1, static_cast<char>(c)); }
// n must be 1 to 12, which is not checked. F1 to F10 are reckoned from the first code, so n = 10
// gives 0x3B + 9 = 0x44; F11 and F12 lie outside that run and need their own constants.
KeyText fKey(int n) {
  if (n == 11) return extendedKey(scan::kF11);
  if (n == 12) return extendedKey(scan::kF12);
  return extendedKey(static_cast<unsigned char>(scan::kF1 + n - 1));
}

// An empty result from next() ends the loop, but it means only that no key is ready at `now`. An
// undecided Esc may still be held inside and come out of a later call.
Keys takeAll(KeyDecoder& decoder, TimePoint now) {
  Keys keys;
  while (auto next = decoder.next(now)) keys.push_back(*next);
  return keys;
}

// Bytes fed at once, and the keys they give at that same moment: whole
// sequences never wait for the Esc time.
struct Case {
  const char* what;
  std::string bytes;
  Keys keys;
};

void expectCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // A new decoder for each case, so that bytes left over from one cannot change the result of
    // the next.
    KeyDecoder decoder;
    decoder.feed(c.bytes, kStart);
    EXPECT_EQ(takeAll(decoder, kStart), c.keys) << c.what;
    // With the keys taken, no wait may remain. This catches a decoder that gives the right keys
    // but still holds the start of a sequence.
    EXPECT_EQ(decoder.pendingDeadline(kStart), std::nullopt) << c.what;
  }
}

// The same key can arrive after Esc [ (CSI) or Esc O (SS3), or as a number closed by a tilde.
// Several numbers may mean one key: 1 and 7 are both Home, 4 and 8 both End.
TEST(KeyDecoder, ArrowsAndEditingKeysInEveryForm) {
  expectCases({
      {"CSI up", "\x1b[A", {extendedKey(scan::kUp)}},
      {"CSI down", "\x1b[B", {extendedKey(scan::kDown)}},
      {"CSI right", "\x1b[C", {extendedKey(scan::kRight)}},
      {"CSI left", "\x1b[D", {extendedKey(scan::kLeft)}},
      {"SS3 up", "\x1bOA", {extendedKey(scan::kUp)}},
      {"SS3 down", "\x1bOB", {extendedKey(scan::kDown)}},
      {"SS3 right", "\x1bOC", {extendedKey(scan::kRight)}},
      {"SS3 left", "\x1bOD", {extendedKey(scan::kLeft)}},
      {"CSI home", "\x1b[H", {extendedKey(scan::kHome)}},
      {"CSI end", "\x1b[F", {extendedKey(scan::kEnd)}},
      {"SS3 home", "\x1bOH", {extendedKey(scan::kHome)}},
      {"SS3 end", "\x1bOF", {extendedKey(scan::kEnd)}},
      {"VT home", "\x1b[1~", {extendedKey(scan::kHome)}},
      {"VT end", "\x1b[4~", {extendedKey(scan::kEnd)}},
      {"rxvt home", "\x1b[7~", {extendedKey(scan::kHome)}},
      {"rxvt end", "\x1b[8~", {extendedKey(scan::kEnd)}},
      {"insert", "\x1b[2~", {extendedKey(scan::kInsert)}},
      {"delete", "\x1b[3~", {extendedKey(scan::kDelete)}},
      {"page up", "\x1b[5~", {extendedKey(scan::kPageUp)}},
      {"page down", "\x1b[6~", {extendedKey(scan::kPageDown)}},
  });
}

// The numbers before the tilde have gaps: F5 is 15 but F6 is 17, and F10 is 21 but F11 is 23, so
// one subtraction cannot turn them into key numbers. In the Linux console form the second '[' does
// not end the sequence; one more letter must be read, or it would come out as a typed key.
TEST(KeyDecoder, FunctionKeysInEveryForm) {
  expectCases({
      {"SS3 F1", "\x1bOP", {fKey(1)}},
      {"SS3 F2", "\x1bOQ", {fKey(2)}},
      {"SS3 F3", "\x1bOR", {fKey(3)}},
      {"SS3 F4", "\x1bOS", {fKey(4)}},
      {"VT F1", "\x1b[11~", {fKey(1)}},
      {"VT F2", "\x1b[12~", {fKey(2)}},
      {"VT F3", "\x1b[13~", {fKey(3)}},
      {"VT F4", "\x1b[14~", {fKey(4)}},
      {"F5", "\x1b[15~", {fKey(5)}},
      {"F6", "\x1b[17~", {fKey(6)}},
      {"F7", "\x1b[18~", {fKey(7)}},
      {"F8", "\x1b[19~", {fKey(8)}},
      {"F9", "\x1b[20~", {fKey(9)}},
      {"F10", "\x1b[21~", {fKey(10)}},
      {"F11", "\x1b[23~", {fKey(11)}},
      {"F12", "\x1b[24~", {fKey(12)}},
      {"Linux console F1", "\x1b[[A", {fKey(1)}},
      {"Linux console F5", "\x1b[[E", {fKey(5)}},
  });
  // The scan codes themselves: F1..F10 run on from 0x3B, F11 and F12 do not.
  EXPECT_EQ(fKey(10), KeyText("\0\x44", 2));
  // The length is passed because the text begins with NUL, which would otherwise end it at once
  // and give an empty string.
  EXPECT_EQ(fKey(12), KeyText("\0\x86", 2));
}

// A modifier may be a number after the semicolon, as the 5 in 1;5A, or a digit between O and the
// final letter. The rxvt forms carry it in the final byte instead: '$' or '^' in place of the
// tilde, or a small letter in place of a capital.
TEST(KeyDecoder, ModifiersGiveThePlainKey) {
  expectCases({
      {"ctrl up", "\x1b[1;5A", {extendedKey(scan::kUp)}},
      {"shift left", "\x1b[1;2D", {extendedKey(scan::kLeft)}},
      {"alt end", "\x1b[1;3F", {extendedKey(scan::kEnd)}},
      {"ctrl page up", "\x1b[5;5~", {extendedKey(scan::kPageUp)}},
      {"shift delete", "\x1b[3;2~", {extendedKey(scan::kDelete)}},
      {"ctrl F1", "\x1b[1;5P", {fKey(1)}},
      {"alt F5", "\x1b[15;3~", {fKey(5)}},
      {"ctrl alt shift F12", "\x1b[24;8~", {fKey(12)}},
      {"SS3 with modifier", "\x1bO5P", {fKey(1)}},
      {"rxvt shift insert", "\x1b[2$", {extendedKey(scan::kInsert)}},
      {"rxvt ctrl page up", "\x1b[5^", {extendedKey(scan::kPageUp)}},
      {"rxvt shift up", "\x1b[a", {extendedKey(scan::kUp)}},
      {"rxvt ctrl left", "\x1bOd", {extendedKey(scan::kLeft)}},
  });
}

// Both line ends and both erase bytes fold into one key each, so callers compare with a single
// value. NUL gives no key, since a leading NUL is what marks a two-byte extended key.
TEST(KeyDecoder, OrdinaryAndControlKeys) {
  expectCases({
      {"letter", "f", {key('f')}},
      {"capital", "F", {key('F')}},
      {"carriage return is Enter", "\r", {key(kEnter)}},
      {"line feed is Enter", "\n", {key(kEnter)}},
      {"keypad Enter", "\x1bOM", {key(kEnter)}},
      {"DEL is Backspace", "\x7f", {key(kBackspace)}},
      {"BS is Backspace", "\b", {key(kBackspace)}},
      {"tab", "\t", {key('\t')}},
      {"ctrl A", "\x01", {byteKey(0x01)}},
      {"NUL is dropped", std::string("\0", 1), {}},
      {"several keys in one read", "ab\x1b[Ac\r", {key('a'), key('b'), extendedKey(scan::kUp), key('c'), key(kEnter)}},
  });
}

// Three bytes may become one: E2 96 91 is U+2591, which is byte B0 in the code page. A character
// without a byte there gives no key at all, not a substitute. Literals are split before a letter
// such as b because a hex escape would otherwise take it in as another digit.
TEST(KeyDecoder, Utf8CharactersBecomeCodePage437Bytes) {
  expectCases({
      {"e acute", "\xc3\xa9", {byteKey(0x82)}},
      {"u umlaut", "\xc3\xbc", {byteKey(0x81)}},
      {"pound", "\xc2\xa3", {byteKey(0x9c)}},
      {"light shade", "\xe2\x96\x91", {byteKey(0xb0)}},
      {"double corner", "\xe2\x95\x94", {byteKey(0xc9)}},
      {"sharp s", "\xc3\x9f", {byteKey(0xe1)}},
      {"beta is drawn as sharp s", "\xce\xb2", {byteKey(0xe1)}},
      {"no-break space", "\xc2\xa0", {byteKey(0xff)}},
      {"euro sign is not in the code page", "\xe2\x82\xac", {}},
      {"CJK is not in the code page", "\xe4\xb8\xad", {}},
      {"emoji is not in the code page", "\xf0\x9f\x98\x80", {}},
      {"unknown between known", "a\xe2\x82\xac" "b", {key('a'), key('b')}},
  });
}

// A glyph whose byte is a control position is dropped: as a key it would
// erase, clear or end a line being typed, and in a name it would be saved as
// a control byte. The same control bytes typed as such stay keys.
TEST(KeyDecoder, GlyphsAtControlPositionsAreNeverKeys) {
  expectCases({
      {"inverse bullet, byte 08, is not Backspace", "Bo\xe2\x97\x98" "b", {key('B'), key('o'), key('b')}},
      {"left arrow, byte 1B, is not Esc", "Bo\xe2\x86\x90" "b", {key('B'), key('o'), key('b')}},
      {"eighth note, byte 0D, is not Enter", "Bo\xe2\x99\xaa" "b", {key('B'), key('o'), key('b')}},
      {"inverse circle, byte 0A, is not Enter", "\xe2\x97\x99", {}},
      {"house, byte 7F, is not Backspace", "\xe2\x8c\x82", {}},
      {"smiley, byte 01", "\xe2\x98\xba", {}},
      {"heart, byte 03 (Ctrl+C)", "\xe2\x99\xa5", {}},
      {"right arrow, byte 1A (Ctrl+Z)", "\xe2\x86\x92", {}},
      {"bullet, byte 07", "\xe2\x80\xa2", {}},
      {"a Backspace typed as such", "Bo\x08", {key('B'), key('o'), key(kBackspace)}},
      {"an Enter typed as such", "Bo\r", {key('B'), key('o'), key(kEnter)}},
      {"the glyph after the controls, space, is a key", " ", {key(' ')}},
  });
  // Every glyph of bytes 01 to 1F and 7F, between two letters.
  for (int byte = 1; byte < 0x80; byte = byte == 0x1F ? 0x7F : byte + 1) {
    // The loop runs through 01 to 1F, then jumps to 7F, and 80 ends it: 32 glyphs in all. The
    // letters on both sides show that a dropped glyph takes no neighbour with it.
    KeyDecoder decoder;
    std::string bytes = "a";
    bytes.append(cp437::utf8(cp437::glyph(static_cast<unsigned char>(byte)))).append("b");
    decoder.feed(bytes, kStart);
    EXPECT_EQ(takeAll(decoder, kStart), (Keys{key('a'), key('b')})) << byte;
  }
}

// The overlong forms C0 AF and E0 80 AF would both work out to 2F, a plain slash, if their length
// were not checked. When a character is cut short, only its own bytes are lost: the byte that
// broke it off is read afresh, as a letter or as the start of a sequence.
TEST(KeyDecoder, MalformedUtf8IsDropped) {
  expectCases({
      {"stray continuation byte", "\x80" "a", {key('a')}},
      {"overlong two bytes", "\xc0\xaf", {}},
      {"overlong three bytes", "\xe0\x80\xaf", {}},
      {"surrogate", "\xed\xa0\x80", {}},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", {}},
      {"byte 0xFF", "\xff", {}},
      {"cut short by a letter", "\xc3x", {key('x')}},
      {"cut short by Esc sequence", "\xe2\x96\x1b[B", {extendedKey(scan::kDown)}},
  });
}

// The letter after each sequence shows that its end was found exactly: stopping too early would
// give stray keys, too late would swallow the letter. An intermediate byte or private marker
// changes the meaning, so Esc [ 2 space ~ must not pass for Insert. A control byte or a new Esc
// inside a sequence drops the part before it and keeps its own meaning.
TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  expectCases({
      {"back tab", "\x1b[Z" "x", {key('x')}},
      {"paste start", "\x1b[200~" "x", {key('x')}},
      {"device attributes reply", "\x1b[?1;2c" "x", {key('x')}},
      {"modified other key", "\x1b[27;5;13~" "x", {key('x')}},
      {"unused number", "\x1b[99~" "x", {key('x')}},
      {"unused number with letter", "\x1b[1;5Y" "x", {key('x')}},
      {"number without tilde parameter", "\x1b[~" "x", {key('x')}},
      {"intermediate byte", "\x1b[1 q" "x", {key('x')}},
      {"intermediate byte before a key's final", "\x1b[2 ~" "x", {key('x')}},
      {"private marker before a key's final", "\x1b[>5~" "x", {key('x')}},
      {"unknown SS3", "\x1bOx" "y", {key('y')}},
      {"unknown Linux console", "\x1b[[Z" "y", {key('y')}},
      {"broken by Enter", "\x1b[1\r", {key(kEnter)}},
      {"broken by a new sequence", "\x1b[1\x1b[B", {extendedKey(scan::kDown)}},
  });
}

// The second byte settles that the Esc was a key, so both come at once without the 25 ms wait.
// With two Escs in a row the first is the key and the second may begin a sequence.
TEST(KeyDecoder, EscFollowedByAByteThatStartsNoSequence) {
  expectCases({
      {"Esc then letter (Alt+x)", "\x1bx", {key(kEscape), key('x')}},
      {"Esc then Enter", "\x1b\r", {key(kEscape), key(kEnter)}},
      {"Esc then a sequence", "\x1b\x1b[A", {key(kEscape), extendedKey(scan::kUp)}},
      {"Esc then UTF-8", "\x1b\xc3\xa9", {key(kEscape), byteKey(0x82)}},
      {"Esc then digit", "\x1b" "5", {key(kEscape), key('5')}},
  });
}

// pendingDeadline() gives the time left, not a point in time: 25 - 10 = 15 ms, then 25 - 24 = 1
// ms. Asking early must not restart the wait, the limit itself counts as reached at exactly 25 ms,
// and the Esc is given only once.
TEST(KeyDecoder, ALoneEscComesAfter25MillisecondsAndNotBefore) {
  KeyDecoder decoder;
  decoder.feed("\x1b", kStart);
  EXPECT_EQ(decoder.pendingDeadline(kStart), 25ms);
  EXPECT_EQ(decoder.next(kStart), std::nullopt);
  EXPECT_EQ(decoder.pendingDeadline(kStart + 10ms), 15ms);
  EXPECT_EQ(decoder.next(kStart + 24ms), std::nullopt);
  EXPECT_EQ(decoder.pendingDeadline(kStart + 24ms), 1ms);
  EXPECT_EQ(decoder.next(kStart + 25ms), key(kEscape));
  EXPECT_EQ(decoder.next(kStart + 25ms), std::nullopt);
  EXPECT_EQ(decoder.pendingDeadline(kStart + 25ms), std::nullopt);
}

// The plain difference would be 25 - 1000 = -975 ms. It is held at zero because poll, for one,
// takes a negative timeout as no limit.
TEST(KeyDecoder, AnOverdueDeadlineIsZero) {
  KeyDecoder decoder;
  decoder.feed("\x1b", kStart);
  EXPECT_EQ(decoder.pendingDeadline(kStart + 1s), 0ms);
}

// Nobody calls next() between the two feeds, so the decoder must go by the times passed to feed():
// 30 ms is past the limit, and the old Esc may not join the new bytes into Up.
TEST(KeyDecoder, BytesAfterTheEscTimeAreNotPartOfASequence) {
  KeyDecoder decoder;
  decoder.feed("\x1b", kStart);
  decoder.feed("[A", kStart + 30ms);
  EXPECT_EQ(takeAll(decoder, kStart + 30ms), (Keys{key(kEscape), key('['), key('A')}));
}

TEST(KeyDecoder, SequencesSplitAcrossReadsArriveWhole) {
  struct Split {
    const char* what;
    // Each part has its time as an offset from kStart, not as a gap since the part before.
    std::vector<std::pair<std::string, std::chrono::milliseconds>> parts;
    Keys keys;
  };
  // The third case lasts 60 ms, yet no gap is longer than 20 ms, so it passes only if each byte
  // starts the 25 ms anew. The UTF-8 case has gaps of a whole second, because an unfinished
  // character has no such limit.
  const std::vector<Split> splits{
      {"Esc alone, then the rest", {{"\x1b", 0ms}, {"[A", 5ms}}, {extendedKey(scan::kUp)}},
      {"byte by byte", {{"\x1b", 0ms}, {"[", 5ms}, {"1", 10ms}, {";", 15ms}, {"5", 20ms}, {"A", 24ms}}, {extendedKey(scan::kUp)}},
      {"the wait counts from the last byte", {{"\x1b[", 0ms}, {"2", 20ms}, {"4", 40ms}, {"~", 60ms}}, {fKey(12)}},
      {"SS3 split", {{"\x1bO", 0ms}, {"P", 20ms}}, {fKey(1)}},
      {"UTF-8 split, with no time limit", {{"\xe2", 0ms}, {"\x96", 1000ms}, {"\x93", 2000ms}}, {byteKey(0xb2)}},
      {"key before and after", {{"a\x1b[", 0ms}, {"Bb", 3ms}}, {key('a'), extendedKey(scan::kDown), key('b')}},
  };
  for (const Split& split : splits) {
    KeyDecoder decoder;
    Keys keys;
    for (const auto& [bytes, at] : split.parts) {
      decoder.feed(bytes, kStart + at);
      // Keys are taken after every part, so one that is given too early, such as an Esc before its
      // '[', shows up as an extra key.
      const Keys now = takeAll(decoder, kStart + at);
      keys.insert(keys.end(), now.begin(), now.end());
    }
    EXPECT_EQ(keys, split.keys) << split.what;
    EXPECT_EQ(decoder.pendingDeadline(kStart + 1h), std::nullopt) << split.what;
  }
}

// Unlike a lone Esc, a sequence that has got past its second byte gives nothing when its time runs
// out, not even the Esc. The A fed at 30 ms must then be a letter; had the first partial been
// kept, it would complete Up.
TEST(KeyDecoder, ASequenceCutShortIsDropped) {
  for (const std::string partial : {"\x1b[", "\x1b[1;", "\x1bO", "\x1b[[", "\x1b[12"}) {
    KeyDecoder decoder;
    decoder.feed(partial, kStart);
    // substr(1) leaves the Esc out of the failure message, so that printing it does not start a
    // sequence on the terminal of whoever runs the test.
    EXPECT_EQ(takeAll(decoder, kStart + 24ms), Keys{}) << partial.substr(1);
    EXPECT_EQ(takeAll(decoder, kStart + 25ms), Keys{}) << partial.substr(1);
    decoder.feed("A", kStart + 30ms);
    EXPECT_EQ(takeAll(decoder, kStart + 30ms), Keys{key('A')}) << partial.substr(1);
  }
}

// All 20,002 bytes come at one moment, so no time limit can end the sequence. Its final A would
// mean Up after a short parameter list; here it only closes the sequence, and the z after it is
// the first key.
TEST(KeyDecoder, AnEndlessSequenceIsSkippedUntilItsFinalByte) {
  KeyDecoder decoder;
  decoder.feed("\x1b[", kStart);
  for (int i = 0; i < 10000; ++i) decoder.feed("1;", kStart);
  EXPECT_EQ(takeAll(decoder, kStart), Keys{});
  decoder.feed("A" "z", kStart);
  EXPECT_EQ(takeAll(decoder, kStart), Keys{key('z')});
}

TEST(KeyDecoder, GarbageGivesOnlyWellFormedKeysAndLeavesTheDecoderWorking) {
  // A fixed seed, so that a failure comes back on the next run with the same standard library.
  std::mt19937 generator(20240607);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> length(1, 40);
  KeyDecoder decoder;
  auto now = kStart;
  for (int round = 0; round < 5000; ++round) {
    std::string bytes;
    const int n = length(generator);
    for (int i = 0; i < n; ++i) {
      // Plenty of Esc, '[' and 'O' so that sequences start often.
      const int pick = byte(generator);
      // Picks 0 to 23 become Esc, 24 to 47 '[' and 48 to 63 'O'; from 64 up a pick stands for
      // itself.
      bytes += static_cast<char>(pick < 24 ? 0x1b : pick < 48 ? '[' : pick < 64 ? 'O' : pick);
    }
    decoder.feed(bytes, now);
    // Steps of 0 to 39 ms fall on both sides of the 25 ms limit, so some sequences run out of time
    // and others go on in the next round.
    now += std::chrono::milliseconds(byte(generator) % 40);
    for (const KeyText& k : takeAll(decoder, now)) {
      ASSERT_TRUE(k.size() == 1 || k.size() == 2);
      if (k.size() == 1) {
        ASSERT_NE(k[0], '\0');
      } else {
        ASSERT_EQ(k[0], '\0');
        const auto code = static_cast<unsigned char>(k[1]);
        // The range from kF1 to kF1 + 9 covers F1 to F10. The three codes left out lie between
        // Home and Delete but belong to none of the keys expected here.
        const bool known = (code >= scan::kF1 && code <= scan::kF1 + 9) || code == scan::kF11 || code == scan::kF12 ||
                           (code >= scan::kHome && code <= scan::kDelete && code != 0x4A && code != 0x4C && code != 0x4E);
        ASSERT_TRUE(known) << static_cast<int>(code);
      }
    }
  }
  // Whatever came before, a pause and a whole sequence read as they should.
  now += 1s;
  // The keys are thrown away on purpose: an Esc left from the last round is now overdue and would
  // otherwise come out ahead of Down.
  takeAll(decoder, now);
  decoder.feed("\x1b[B", now);
  EXPECT_EQ(takeAll(decoder, now), Keys{extendedKey(scan::kDown)});
}

}  // namespace
}  // namespace console
