/*
 * Pins down the text form of the four game files and how they behave on disk. Records go through
 * the byte writers and back through the parsers in memory, and then through GameFiles in a
 * temporary folder. Expected bytes come from the Wanderer's example files with a single item
 * swapped, so a case names just the item it changes. Errors arrive as FileError, whose message is
 * compared word for word or by its beginning. The later tests make writes fail and check what is
 * left in the folder.
 */
#include "save/game_files.h"
#include "support/wanderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "save/file_io.h"
#include "save/file_size_limit.h"
#include "save/line_format.h"
#include "save/temp_folder.h"

namespace save {
namespace {

using namespace std::string_literals;
using testing::FileSizeLimit;
using testing::TempFolder;

using example::wanderer;
using example::wandererStats;

// The example files of the Wanderer, newly created on 03-07-2025.
const std::string kWandererPlayer = "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10,0\r\n";
// Two lines, of seven and six items. Items are counted through both, so the first item of the
// second line has index 7.
const std::string kWandererStats = "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1\r\n";

// A line of items, ended by CR LF.
std::string line(const std::vector<std::string>& items) {
  std::string bytes;
  for (std::size_t i = 0; i < items.size(); ++i) bytes += (i ? "," : "") + items[i];
  return bytes + "\r\n";
}

// The Wanderer's PLAYER.DAT with item `index` (0-based) replaced.
std::string wandererPlayerWith(std::size_t index, const std::string& item) {
  // Unchanged, these sixteen items must join to exactly kWandererPlayer, so a change to one needs
  // the same change to the other. Items are put in as they stand, quotes included, which lets a
  // caller pass broken ones such as a text without its closing quote.
  std::vector<std::string> items = {"\"Wanderer\"", "1", "1", "15", "500", "\" Club\"", "\" Coat\"", "12",
                                    "\" Male\"",    "14", "14", "3", "0",   "25",      "10",      "0"};
  items.at(index) = item;
  return line(items);
}

std::string wandererStatsWith(std::size_t index, const std::string& item) {
  std::vector<std::string> items = {"15", "11", "13", "9", "\" NO!\"", "\" NO!\"", "1", "0", "1", "500", "500", "10", "1"};
  items.at(index) = item;
  return line({items.begin(), items.begin() + 7}) + line({items.begin() + 7, items.end()});
}

TEST(GameFileBytes, TheWandererExampleFiles) {
  EXPECT_EQ(characterFileBytes(wanderer()), kWandererPlayer);
  EXPECT_EQ(statsFileBytes(wandererStats()), kWandererStats);
  EXPECT_EQ(savedFlagFileBytes(1), "1\r\n");
  EXPECT_EQ(dateFileBytes("03-07-2025"), "\"03-07-2025\"\r\n");
}

TEST(GameFiles, WritesTheWandererExampleFilesByteForByte) {
  TempFolder folder;
  const GameFiles files(folder.path());
  files.saveCharacter(wanderer(), wandererStats());
  files.writeSavedFlag();
  files.writeLastPlayDate("03-07-2025");
  EXPECT_EQ(folder.read("PLAYER.DAT"), kWandererPlayer);
  EXPECT_EQ(folder.read("statz.dat"), kWandererStats);
  EXPECT_EQ(folder.read("PSAV.DAT"), "1\r\n");
  EXPECT_EQ(folder.read("TIME.DAT"), "\"03-07-2025\"\r\n");
  // The names are expected in byte order, capitals before small letters, which puts statz.dat
  // last. The commit record is not among them although the check below finds it in the folder, so
  // names() leaves it out.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PLAYER.DAT", "PSAV.DAT", "TIME.DAT", "statz.dat"}));
  // While the game runs, the commit record of its saves stands beside them.
  EXPECT_TRUE(folder.has(kCommitRecordFile));

  CharacterRecord character;
  StatsRecord stats;
  files.loadCharacter(character, stats);
  EXPECT_EQ(character, wanderer());
  EXPECT_EQ(stats, wandererStats());
  EXPECT_EQ(files.readSavedFlag(), 1.0);
  EXPECT_EQ(files.readLastPlayDate(), "03-07-2025");
}

// One field set to a value: the item it is written as, and the value it is
// read back as (the value itself unless given).
template <typename Record>
struct RoundTripCase {
  const char* what;
  std::function<void(Record&)> set;
  std::size_t item;
  std::string written;
  // Empty when the value survives unchanged. Otherwise it is applied to a record already changed
  // by set, so it has to correct just the one field.
  std::function<void(Record&)> readBack;
};

TEST(GameFileBytes, CharacterRoundTrips) {
  using C = CharacterRecord;
  constexpr double kInfinity = std::numeric_limits<double>::infinity();
  // Numbers of a double field keep 15 digits and use D for the exponent, those of a float field
  // keep 7 and use E. 123456789012345 still fits in 15 digits and stays plain, while 1e15 needs 16
  // and becomes 1D+15. Rounding shows on the way back: 1234567890123456 is written
  // 1.23456789012346D+15 and read as 1234567890123460. Infinity in a double, and 1.7e308 * 16
  // which overflows to it, is written as kLargestNumber, since the reader refuses the word
  // Infinity.
  const RoundTripCase<C> cases[] = {
      {"leading blanks", [](C& c) { c.name = "  Wanderer"; }, 0, "\"  Wanderer\"", {}},
      {"a name with commas", [](C& c) { c.name = "Smith, John, Jr"; }, 0, "\"Smith, John, Jr\"", {}},
      {"an empty name", [](C& c) { c.name = ""; }, 0, "\"\"", {}},
      {"a weapon name", [](C& c) { c.weapon = " Long Sword"; }, 5, "\" Long Sword\"", {}},
      {"no armor", [](C& c) { c.armor = " Skin"; }, 6, "\" Skin\"", {}},
      {"zero", [](C& c) { c.gold = 0; }, 4, "0", {}},
      {"minus zero", [](C& c) { c.gold = -0.0; }, 4, "0", {}},
      {"a negative number", [](C& c) { c.gold = -3; }, 4, "-3", {}},
      {"a fraction", [](C& c) { c.bankGold = 0.5; }, 12, ".5", {}},
      {"a negative fraction", [](C& c) { c.bankGold = -0.25; }, 12, "-.25", {}},
      {"15 digits in fixed form", [](C& c) { c.gold = 123456789012345; }, 4, "123456789012345", {}},
      {"500 times 16 eleven times", [](C& c) { c.bankGold = 8796093022208000.0; }, 12, "8.796093022208D+15", {}},
      {"10^15 in D form", [](C& c) { c.experience = 1e15; }, 1, "1D+15", {}},
      {"16 digits written with 15", [](C& c) { c.experience = 1234567890123456.0; }, 1, "1.23456789012346D+15",
       [](C& c) { c.experience = 1234567890123460.0; }},
      {"a single of 12,345,678", [](C& c) { c.charm = 12345678.0F; }, 7, "1.234568E+07",
       [](C& c) { c.charm = 12345680.0F; }},
      {"a single of 10,000,000", [](C& c) { c.maxHitPoints = 1e7F; }, 10, "1E+07", {}},
      {"a small single", [](C& c) { c.charm = 0.001234567F; }, 7, "1.234567E-03", {}},
      {"0 hit points", [](C& c) { c.hitPoints = 0; }, 9, "0", {}},
      {"an infinite bank", [](C& c) { c.bankGold = kInfinity; }, 12, "1.79769313486231D+308",
       [](C& c) { c.bankGold = kLargestNumber; }},
      {"a bank of 1.7E+308 times 16", [](C& c) { c.bankGold = 1.7e308 * 16; }, 12, "1.79769313486231D+308",
       [](C& c) { c.bankGold = kLargestNumber; }},
      {"the largest double", [](C& c) { c.bankGold = std::numeric_limits<double>::max(); }, 12,
       "1.79769313486231D+308", [](C& c) { c.bankGold = kLargestNumber; }},
      {"minus infinity", [](C& c) { c.hitPoints = -kInfinity; }, 9, "-1.79769313486231D+308",
       [](C& c) { c.hitPoints = -kLargestNumber; }},
      {"not a number", [](C& c) { c.gold = std::nan(""); }, 4, "0", [](C& c) { c.gold = 0; }},
      {"an infinite single", [](C& c) { c.charm = std::numeric_limits<float>::infinity(); }, 7, "3.402823E+38",
       [](C& c) { c.charm = 3.402823e38F; }},
  };
  for (const auto& c : cases) {
    CharacterRecord record = wanderer();
    c.set(record);
    const std::string bytes = characterFileBytes(record);
    EXPECT_EQ(bytes, wandererPlayerWith(c.item, c.written)) << c.what;
    // Starts from the changed record and corrects it where writing loses something. Minus zero
    // needs no correction, as it is written 0 and -0.0 equals 0; NaN needs one, since it does not
    // equal even itself.
    CharacterRecord expected = record;
    if (c.readBack) c.readBack(expected);
    EXPECT_EQ(parseCharacter(bytes), expected) << c.what;
  }
}

TEST(GameFileBytes, StatsRoundTrips) {
  using S = StatsRecord;
  // The item index runs on into the second line: weaponPrice has index 9, the third item there,
  // and armorBonus index 12, its last.
  const RoundTripCase<S> cases[] = {
      {"the master fought today", [](S& s) { s.masterFoughtToday = kYes; }, 4, "\" YES!\"", {}},
      {"the spare flag as it stands", [](S& s) { s.spareFlag = "  odd, text"; }, 5, "\"  odd, text\"", {}},
      {"no weapon", [](S& s) { s.weaponNumber = 0; }, 6, "0", {}},
      {"a single of 12,345,678", [](S& s) { s.strength = 12345678.0F; }, 0, "1.234568E+07",
       [](S& s) { s.strength = 12345680.0F; }},
      {"a negative single", [](S& s) { s.armorClass = -3.0F; }, 3, "-3", {}},
      {"a price in D form", [](S& s) { s.weaponPrice = 1e15; }, 9, "1D+15", {}},
      {"the last item", [](S& s) { s.armorBonus = 0.5; }, 12, ".5", {}},
  };
  for (const auto& c : cases) {
    StatsRecord record = wandererStats();
    c.set(record);
    const std::string bytes = statsFileBytes(record);
    EXPECT_EQ(bytes, wandererStatsWith(c.item, c.written)) << c.what;
    StatsRecord expected = record;
    if (c.readBack) c.readBack(expected);
    EXPECT_EQ(parseStats(bytes), expected) << c.what;
  }
}

// Line ends separate items as commas do: every way of splitting the 13 items
// of statz.dat into lines reads the same, with any kind of line end.
TEST(GameFileBytes, StatsSplitAcrossLinesInAnyWayReadTheSame) {
  const std::vector<std::string> items = {"15", "11", "13", "9", "\" NO!\"", "\" YES!\"", "1",
                                          "0",  "1",  "500", "500", "10", "1"};
  StatsRecord expected = wandererStats();
  expected.spareFlag = kYes;
  // The last of these puts an empty line between items, which must not count as an empty item.
  for (const char* lineEnd : {"\r\n", "\n", "\r", "\r\n\r\n"}) {
    // Thirteen items have twelve gaps, and each of the 4096 values of split is one choice of comma
    // or line end for them.
    for (unsigned split = 0; split < (1U << 12); ++split) {
      std::string bytes = items[0];
      // Bit i - 1 of split decides the gap before item i. With split 64 just bit 6 is set, so the
      // break falls before item 7, which is the layout the writer itself uses; split 0 puts all
      // items on one line.
      for (std::size_t i = 1; i < items.size(); ++i) bytes += ((split >> (i - 1)) & 1U ? lineEnd : ",") + items[i];
      bytes += "\r\n";
      ASSERT_EQ(parseStats(bytes), expected) << bytes;
    }
  }
}

// What loading a file gives: the bytes a save then writes for the values
// read, or the message of the error stop.
std::string loadOutcome(const GameFiles& files, const std::string& name) {
  // Writing the values out again shows in one string what was read and how it is normalised, such
  // as an unquoted text that gains quotes. Just FileError is caught; another exception reaches the
  // test framework and fails the test.
  try {
    if (name == kPlayerFile) return characterFileBytes(files.readCharacter());
    if (name == kStatsFile) return statsFileBytes(files.readStats());
    if (name == kSavedFlagFile) return savedFlagFileBytes(files.readSavedFlag());
    return dateFileBytes(files.readLastPlayDate());
  } catch (const FileError& error) {
    return error.what();
  }
}

struct DamagedCase {
  const char* what;
  const char* file;
  std::optional<std::string> bytes;  // nothing: the file does not exist
  std::string outcome;
};

// Files damaged or edited by hand: each reads usable values or ends in the
// error stop with a clear message.
TEST(GameFiles, DamagedFiles) {
  const std::string megabyte(1 << 20, 'A');
  // The cut counts a leading blank as well: the weapon name of a blank and 4999 letters comes back
  // as the blank and kLongestText - 1 letters.
  const std::string longest(kLongestText, 'A');
  const std::string past = kInputPastEnd;
  const std::string badPlayer = "Bad number in PLAYER.DAT";
  // Overflow and underflow differ: 1E+400 stops with this message, while 1E-400 reads as 0. The
  // limit is that of the field, so 1E+39 is refused for a float and accepted for a double. The
  // largest double is about 1.7976931348623157E+308, which is why its 15 digits may end in 231 but
  // not be rounded up to 232.
  const std::string largePlayer = "Number too large in PLAYER.DAT";
  const std::string player = kWandererPlayer;
  const std::string stats = kWandererStats;
  const auto with = wandererPlayerWith;

  // A missing closing quote joins items, and the outcome follows from that. In PLAYER.DAT the name
  // then runs up to the quote before Club, the remainder up to the comma is dropped, and the next
  // item, " Coat", meets a number field: bad number. In statz.dat the first flag swallows the
  // comma and the second flag is dropped like Club, which leaves 12 items for 13 fields: past the
  // end. Size matters just until the items are complete, so 16 MiB of junk after the last one
  // changes nothing.
  const DamagedCase cases[] = {
      // PLAYER.DAT
      {"the Wanderer", "PLAYER.DAT", player, player},
      {"missing", "PLAYER.DAT", std::nullopt, kFileNotFound},
      {"empty", "PLAYER.DAT", "", past},
      {"only line ends", "PLAYER.DAT", "\r\n\r\n", past},
      {"15 items", "PLAYER.DAT", "\"Wanderer\",1,1,15,500,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10\r\n", past},
      {"more after the last item", "PLAYER.DAT", player + "junk,\"more\r\n\x01\x02", player},
      {"blanks and tabs around items", "PLAYER.DAT",
       "  \"Wanderer\" , 1,\t1 ,15, 500 ,\" Club\",\" Coat\",12,\" Male\",14,14,3,0,25,10,  0  \r\n", player},
      {"one item a line, LF only", "PLAYER.DAT",
       "\"Wanderer\"\n1\n1\n15\n500\n\" Club\"\n\" Coat\"\n12\n\" Male\"\n14\n14\n3\n0\n25\n10\n0\n", player},
      {"unquoted texts", "PLAYER.DAT", "Wanderer  ,1,1,15,500, Club, Coat,12, Male,14,14,3,0,25,10,0\r\n",
       "\"Wanderer\",1,1,15,500,\"Club\",\"Coat\",12,\"Male\",14,14,3,0,25,10,0\r\n"},
      {"a quote inside an unquoted name", "PLAYER.DAT", with(0, "Wan\"der\"er"), player},
      // A text runs to the next quote, here the opening quote of " Club".
      {"a name without its closing quote", "PLAYER.DAT", with(0, "\"Wanderer"), badPlayer},
      // The last quote of the line: the text runs to the line end.
      {"the sex without its closing quote", "PLAYER.DAT", with(8, "\" Male"), past},
      {"more after a closing quote", "PLAYER.DAT", with(0, "\"Wanderer\" the Bold"), player},
      {"a quote inside a quoted name", "PLAYER.DAT", with(0, "\"Wan\"der\"er\""), with(0, "\"Wan\"")},
      {"NUL bytes in a name", "PLAYER.DAT", with(0, "\"Wan\0der\0er\""s), with(0, "\"Wan\0der\0er\""s)},
      {"8-bit characters in a name", "PLAYER.DAT", with(0, "\"\x82\xe9\xff\x01\""), with(0, "\"\x82\xe9\xff\x01\"")},
      {"a name of a megabyte", "PLAYER.DAT", with(0, "\"" + megabyte + "\""), with(0, "\"" + longest + "\"")},
      {"an unquoted name of a megabyte", "PLAYER.DAT", with(0, megabyte), with(0, "\"" + longest + "\"")},
      {"a weapon name of 5000 characters", "PLAYER.DAT", with(5, "\" " + std::string(4999, 'W') + "\""),
       with(5, "\" " + std::string(kLongestText - 1, 'W') + "\"")},
      {"a megabyte of blanks and line ends first", "PLAYER.DAT", std::string(1 << 19, ' ') + "\r\n" +
       std::string(1 << 19, '\n') + player, player},
      {"a text in a number item", "PLAYER.DAT", with(1, "abc"), badPlayer},
      {"a quoted number", "PLAYER.DAT", with(1, "\"1\""), badPlayer},
      {"a number with letters after it", "PLAYER.DAT", with(4, "500gp"), badPlayer},
      {"NaN", "PLAYER.DAT", with(4, "NaN"), badPlayer},
      {"Infinity", "PLAYER.DAT", with(12, "Infinity"), badPlayer},
      {"a hexadecimal number", "PLAYER.DAT", with(12, "0x1p10"), badPlayer},
      {"a NUL byte in a number", "PLAYER.DAT", with(4, "50\0"s), badPlayer},
      {"1E+400", "PLAYER.DAT", with(1, "1E+400"), largePlayer},
      {"1E+39 into a single", "PLAYER.DAT", with(7, "1E+39"), largePlayer},
      {"1E+39 into a double", "PLAYER.DAT", with(4, "1E+39"), with(4, "1D+39")},
      {"the largest double rounded up", "PLAYER.DAT", with(12, "1.79769313486232D+308"), largePlayer},
      {"a number of a megabyte of digits", "PLAYER.DAT", with(12, "1" + std::string(1 << 20, '0')), largePlayer},
      {"1E-400", "PLAYER.DAT", with(1, "1E-400"), with(1, "0")},
      {"an empty number item", "PLAYER.DAT", with(4, ""), with(4, "0")},
      {"lower-case exponents", "PLAYER.DAT", with(12, "8.796093022208d+15"), with(12, "8.796093022208D+15")},
      {"binary garbage", "PLAYER.DAT", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0"s, badPlayer},
      {"more than 16 MiB without its items", "PLAYER.DAT", std::string(kLargestFile + 10, 'A'),
       "Input too long in PLAYER.DAT"},
      {"more than 16 MiB after its items", "PLAYER.DAT", player + std::string(kLargestFile, 'A'), player},
      // statz.dat
      {"the Wanderer's stats", "statz.dat", stats, stats},
      {"missing stats", "statz.dat", std::nullopt, kFileNotFound},
      {"empty stats", "statz.dat", "", past},
      {"12 items", "statz.dat", "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10\r\n", past},
      {"13 items on one line", "statz.dat", "15,11,13,9,\" NO!\",\" NO!\",1,0,1,500,500,10,1\r\n", stats},
      {"14 items", "statz.dat", "15,11,13,9,\" NO!\",\" NO!\",1\r\n0,1,500,500,10,1,99\r\n", stats},
      {"unquoted flags", "statz.dat", "15,11,13,9, YES!,NO!,1\r\n0,1,500,500,10,1\r\n",
       "15,11,13,9,\"YES!\",\"NO!\",1\r\n0,1,500,500,10,1\r\n"},
      {"a flag without its closing quote", "statz.dat", "15,11,13,9,\" NO!,\" NO!\",1\r\n0,1,500,500,10,1\r\n", past},
      {"1E+39 into strength", "statz.dat", wandererStatsWith(0, "1E+39"), "Number too large in statz.dat"},
      {"a text for the armor number", "statz.dat", wandererStatsWith(8, "\" Coat\""), "Bad number in statz.dat"},
      // PSAV.DAT
      {"no character", "PSAV.DAT", "0\r\n", "0\r\n"},
      {"a character", "PSAV.DAT", "1\r\n", "1\r\n"},
      {"1.0", "PSAV.DAT", "1.0", "1\r\n"},
      {"a quoted 1.0", "PSAV.DAT", "\"1.0\"\r\n", "Bad number in PSAV.DAT"},
      {"garbage flag", "PSAV.DAT", "\xde\xad\xbe\xef", "Bad number in PSAV.DAT"},
      {"a flag too large", "PSAV.DAT", "1E+400", "Number too large in PSAV.DAT"},
      {"missing flag", "PSAV.DAT", std::nullopt, kFileNotFound},
      {"empty flag", "PSAV.DAT", "", past},
      // TIME.DAT
      {"a date", "TIME.DAT", "\"03-07-2025\"\r\n", "\"03-07-2025\"\r\n"},
      {"an unquoted date", "TIME.DAT", "  03-07-2025  \r\n", "\"03-07-2025\"\r\n"},
      {"a date without its closing quote", "TIME.DAT", "\"03-07-2025\r\n", "\"03-07-2025\"\r\n"},
      {"a number for a date", "TIME.DAT", "5\r\n", "\"5\"\r\n"},
      {"NUL bytes for a date", "TIME.DAT", "\0\0\0"s, "\"\0\0\0\"\r\n"s},
      {"a date of a megabyte", "TIME.DAT", "\"" + megabyte + "\"", "\"" + longest + "\"\r\n"},
      {"missing date", "TIME.DAT", std::nullopt, kFileNotFound},
      {"empty date", "TIME.DAT", "", past},
  };

  TempFolder folder;
  const GameFiles files(folder.path());
  for (const auto& c : cases) {
    // Clears what the case before left under this name; without it a missing-file case would read
    // the old file. remove() does not mind a name that is not there.
    std::filesystem::remove(folder / c.file);
    // An empty string still makes a file, of zero bytes, which ends in kInputPastEnd; nullopt
    // makes none and gives kFileNotFound.
    if (c.bytes) folder.write(c.file, *c.bytes);
    EXPECT_EQ(loadOutcome(files, c.file), c.outcome) << c.what;
  }
}

TEST(GameFiles, AFolderInPlaceOfAFileStopsWithTheSystemsWords) {
  TempFolder folder;
  const GameFiles files(folder.path());
  for (const char* name : {kPlayerFile, kStatsFile, kSavedFlagFile, kDateFile}) {
    std::filesystem::create_directory(folder / name);
    EXPECT_EQ(loadOutcome(files, name), std::string("Cannot read ") + name + ": Is a directory");
  }
}

// Garbage of every kind never crashes the reader, and whatever it reads is
// written in a form that reads back.
TEST(GameFiles, RandomGarbageReadsOrStopsAndWhatReadsIsWrittenReadably) {
  // A fixed seed, with plain % in place of a library distribution, whose results may differ
  // between implementations, gives the same inputs on every run.
  std::mt19937 random(20250307);
  // The s suffix keeps the NUL and the two characters after it; as a plain C string the alphabet
  // would end before the NUL.
  const std::string alphabet = "0123456789.,\"\r\n +-EeDd \tNaI\0\x7f\xff"s;
  const std::string allowed[] = {kInputPastEnd, "Bad number in ", "Number too large in "};
  int read = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string bytes(random() % 120, ' ');
    for (char& c : bytes) {
      c = round % 2 ? alphabet[random() % alphabet.size()] : static_cast<char>(random() % 256);
    }
    try {
      // The remainder by 3 picks the parser and the one by 2 the kind of bytes, so over six rounds
      // each parser gets both kinds: round 4 gives the stats parser arbitrary bytes, round 7 gives
      // it alphabet characters.
      if (round % 3 == 0) {
        const CharacterRecord record = parseCharacter(bytes);
        // Bytes are compared, not records: the first write may round a number to its 15 or 7
        // digits, and from then on reading and writing must change nothing.
        EXPECT_EQ(characterFileBytes(parseCharacter(characterFileBytes(record))), characterFileBytes(record));
      } else if (round % 3 == 1) {
        const StatsRecord record = parseStats(bytes);
        EXPECT_EQ(statsFileBytes(parseStats(statsFileBytes(record))), statsFileBytes(record));
      } else {
        const double flag = parseSavedFlag(bytes);
        EXPECT_TRUE(std::isfinite(flag));
        EXPECT_EQ(parseSavedFlag(savedFlagFileBytes(flag)), flag);
      }
      // Reached when the parser did not throw; the count at the end shows that the checks above
      // really ran.
      ++read;
    } catch (const FileError& error) {
      const std::string message = error.what();
      bool known = false;
      // rfind with position 0 can match at the very start alone, so this is a test for a prefix;
      // the file name after it is left open.
      for (const auto& start : allowed) known = known || message.rfind(start, 0) == 0;
      EXPECT_TRUE(known) << message;
    }
  }
  EXPECT_GT(read, 100);  // the alphabet makes enough files that read
}

TEST(GameFiles, AFileThatCannotBeWrittenStopsTheSaveOfBoth) {
  TempFolder folder;
  const GameFiles files(folder.path());
  files.saveCharacter(wanderer(), wandererStats());

  // statz.dat cannot be replaced: the pair is saved as one unit, so
  // PLAYER.DAT keeps its old state too, and statz.dat (a folder here) is
  // untouched.
  std::filesystem::remove(folder / "statz.dat");
  std::filesystem::create_directory(folder / "statz.dat");
  CharacterRecord richer = wanderer();
  richer.gold = 1000;
  try {
    files.saveCharacter(richer, wandererStats());
    ADD_FAILURE() << "the save did not fail";
  } catch (const FileError& error) {
    EXPECT_STREQ(error.what(), "Cannot replace statz.dat: Is a directory");
    // The error carries a place besides its text; this one differs from the 0x0050 of a refused
    // write of PLAYER.DAT in the next test, so the two kinds of failure stay apart.
    EXPECT_EQ(error.place().offset, 0x0060U);
  }
  // Read alone, as loadCharacter would also need statz.dat, which is a folder now. Gold is the one
  // field that differs, so 500 here means that nothing of the new pair came through.
  EXPECT_EQ(files.readCharacter(), wanderer());
  EXPECT_TRUE(std::filesystem::is_directory(folder / "statz.dat"));
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PLAYER.DAT", "statz.dat"}));
}

TEST(GameFiles, AWriteRefusedLikeOnAFullDiskStopsAndLeavesTheOldFileWhole) {
  TempFolder folder;
  const GameFiles files(folder.path());
  files.saveCharacter(wanderer(), wandererStats());
  CharacterRecord renamed = wanderer();
  // With its quotes the new name alone takes 21 bytes, one more than the limit below, so the write
  // is cut off whatever follows the name.
  renamed.name = "Wanderer the Second";
  {
    // The inner block ends the life of the limit right after the one write it is meant for.
    const FileSizeLimit limit(20);
    try {
      files.writeCharacter(renamed);
      ADD_FAILURE() << "the save did not fail";
    } catch (const FileError& error) {
      EXPECT_STREQ(error.what(), "Cannot write PLAYER.DAT: File too large");
      EXPECT_EQ(error.place().offset, 0x0050U);
    }
  }
  EXPECT_EQ(folder.read("PLAYER.DAT"), kWandererPlayer);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"PLAYER.DAT", "statz.dat"}));
}

TEST(GameFiles, AMissingFolderStopsEveryWrite) {
  TempFolder folder;
  const GameFiles files(folder / "gone");
  const std::function<void()> writes[] = {
      [&] { files.writeCharacter(wanderer()); },
      [&] { files.writeStats(wandererStats()); },
      [&] { files.writeSavedFlag(); },
      [&] { files.writeLastPlayDate("03-07-2025"); },
  };
  // Runs in step with writes: entry i names the file that writes[i] touches, so the two lists have
  // to change together, along with the 4 in the loop.
  const char* names[] = {kPlayerFile, kStatsFile, kSavedFlagFile, kDateFile};
  for (std::size_t i = 0; i < 4; ++i) {
    try {
      writes[i]();
      ADD_FAILURE() << names[i] << " was written";
    } catch (const FileError& error) {
      EXPECT_EQ(error.what(), std::string("Cannot create ") + names[i] + ": No such file or directory");
    }
  }
  // Neither the folder nor a file beside it may have been made by the attempts.
  EXPECT_EQ(folder.names(), std::vector<std::string>{});
}

}  // namespace
}  // namespace save
