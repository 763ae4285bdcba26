/*
 * Turns character, stats, flag and date values into file bytes and back, and passes the bytes
 * through a FileStore. One item list per character file drives both directions: a writer or a
 * reader is handed to it and visits the fields in the same order. Writes go straight to the store,
 * or into a held list while a unit runs; reads look in that list first. Failures of the store and
 * of parsing leave here as FileError, carrying the place of the operation that failed.
 */
#include "save/game_files.h"

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "save/file_io.h"
#include "save/line_format.h"

namespace save {

namespace {

// Fixed places shown by the error stop, one per file operation.
enum Step : unsigned {
  kReadPlayer = 0x0010,
  kReadStats = 0x0020,
  kReadSavedFlag = 0x0030,
  kReadDate = 0x0040,
  kWritePlayer = 0x0050,
  kWriteStats = 0x0060,
  kWriteSavedFlag = 0x0070,
  kWriteDate = 0x0080,
};
constexpr unsigned kSegment = 0x1B3C;

// The segment is the same for each step, so the step alone tells places apart: kReadStats gives
// 0x1B3C with 0x0020.
console::ErrorPlace placeOf(Step step) { return {kSegment, step}; }

// Turns a reader's problem into the error stop's message.
[[noreturn]] void failRead(const ItemReader& reader, const char* fileName, Step step) {
  // A reader that reports no problem is treated as having run out of input.
  switch (reader.problem().value_or(ReadProblem::PastEnd)) {
    case ReadProblem::PastEnd:
      throw FileError(kInputPastEnd, placeOf(step), fileName);
    case ReadProblem::NotANumber:
      throw FileError(std::string("Bad number in ") + fileName, placeOf(step));
    case ReadProblem::TooLarge:
      throw FileError(std::string("Number too large in ") + fileName, placeOf(step));
    case ReadProblem::TooLong:
      throw FileError(std::string("Input too long in ") + fileName, placeOf(step));
  }
  // Reached only by a value outside the cases above; a [[noreturn]] function must not fall off its
  // end.
  throw FileError(kInputPastEnd, placeOf(step), fileName);
}

// Where statz.dat's first line ends, among its items.
struct LineEnd {};

// Reads items into fields, stopping at the first problem.
class FieldReader {
 public:
  FieldReader(std::string_view bytes, bool cut, const char* fileName, Step step)
      : reader_(bytes, cut), fileName_(fileName), step_(step) {}
  // The field's type picks the overload and so the reading rule: changing a field between float
  // and double in the records changes how its item is checked.
  void operator()(std::string& field) { field = check(reader_.text()); }
  void operator()(double& field) { field = check(reader_.number()); }
  void operator()(float& field) { field = check(reader_.single()); }
  void operator()(LineEnd) const {}  // line ends separate items like commas

 private:
  template <typename T>
  T check(std::optional<T> value) {
    // failRead never returns, so the value is present at the dereference below. A PLAYER.DAT that
    // ends after ten items stops here at the eleventh, maxHitPoints, with the place of
    // kReadPlayer.
    if (!value) failRead(reader_, fileName_, step_);
    return *value;
  }
  ItemReader reader_;
  const char* fileName_;
  Step step_;
};

// The items of PLAYER.DAT in file order, handed to `item` one by one: the one
// list that the writer and the reader both follow.
template <typename Character, typename Item>
void characterItems(Character& c, Item&& item) {
  // The order here is the file format: moving, adding or dropping an item makes existing files
  // read into the wrong fields. Character is deduced as const when writing and as mutable when
  // reading, so one list serves both.
  item(c.name);
  item(c.experience);
  item(c.level);
  item(c.monsterFights);
  item(c.gold);
  item(c.weapon);
  item(c.armor);
  item(c.charm);
  item(c.sex);
  item(c.hitPoints);
  item(c.maxHitPoints);
  item(c.playerFights);
  item(c.bankGold);
  item(c.attack);
  item(c.defense);
  item(c.gems);
}

// The items of statz.dat in file order, seven on its first line.
template <typename Stats, typename Item>
void statsItems(Stats& s, Item&& item) {
  item(s.strength);
  item(s.dexterity);
  item(s.constitution);
  item(s.armorClass);
  item(s.masterFoughtToday);
  item(s.spareFlag);
  item(s.weaponNumber);
  // Only the writer acts on this. The end of the second line is not in the list; statsFileBytes
  // adds it.
  item(LineEnd{});
  item(s.spareNumber);
  item(s.armorNumber);
  item(s.weaponPrice);
  item(s.armorPrice);
  item(s.weaponBonus);
  item(s.armorBonus);
}

// Writes items in the line format, each in the form of its field's type.
struct ItemWriter {
  LineWriter& line;
  void operator()(const std::string& field) const { line.text(field); }
  void operator()(double field) const { line.number(field); }
  void operator()(float field) const { line.number(field); }
  void operator()(LineEnd) const { line.endLine(); }
};

// Inside a unit the held bytes win over the store, so a step reads back what an earlier step
// wrote; a file the unit has not written still comes from the store.
FileContents readFile(FileStore& store, const std::vector<FileWrite>* unit, const char* name, Step step) {
  if (unit != nullptr) {
    for (const FileWrite& write : *unit) {
      // Held bytes are complete, hence never cut.
      if (write.name == name) return FileContents{write.bytes, false};
    }
  }
  std::optional<FileContents> contents;
  try {
    contents = store.read(name);
  } catch (const FileSystemFailure& failure) {
    throw FileError(failure.what(), placeOf(step));
  }
  if (!contents) throw FileError(kFileNotFound, placeOf(step), name);
  return std::move(*contents);
}

// The step of writing the named file, shown when that write fails.
Step writeStepOf(const std::string& name) {
  if (name == kStatsFile) return kWriteStats;
  if (name == kSavedFlagFile) return kWriteSavedFlag;
  if (name == kDateFile) return kWriteDate;
  // PLAYER.DAT, and any name not matched above, such as the commit record's, gets this step.
  return kWritePlayer;
}

void replaceFiles(FileStore& store, const std::vector<FileWrite>& files) {
  try {
    store.replace(files);
  } catch (const FileSystemFailure& failure) {
    // A failure that names no file is placed at the first file of the list, so `files` must not be
    // empty.
    throw FileError(failure.what(), placeOf(writeStepOf(failure.file().empty() ? files.front().name : failure.file())));
  }
}

}  // namespace

// Outside a unit, the whole list goes to the store in one replace call. Inside one, it is merged
// into the held list and nothing reaches the store yet.
void GameFiles::writeFiles(const std::vector<FileWrite>& files) const {
  if (unit_ == nullptr) {
    replaceFiles(*store_, files);
    return;
  }
  *unit_ = filesAfter(std::move(*unit_), files);
}

// While the steps run, unit_ points at a list local to this call, so it must be null again on
// every way out. An inner call just runs its steps, and its writes are saved when the outermost
// call ends.
void GameFiles::asOneUnit(const std::function<void()>& steps) const {
  if (unit_ != nullptr) {
    steps();  // already inside a unit
    return;
  }
  std::vector<FileWrite> held;
  unit_ = &held;
  try {
    steps();
  } catch (...) {
    // The held writes are dropped with the list; none was passed to the store.
    unit_ = nullptr;
    throw;
  }
  // Cleared before saving, so that a failed save also leaves this object outside a unit.
  unit_ = nullptr;
  // A unit that only read has nothing to save, and replaceFiles needs at least one file.
  if (!held.empty()) replaceFiles(*store_, held);
}

std::string characterFileBytes(const CharacterRecord& c) {
  LineWriter line;
  characterItems(c, ItemWriter{line});
  line.endLine();
  return line.bytes();
}

std::string statsFileBytes(const StatsRecord& s) {
  LineWriter lines;
  statsItems(s, ItemWriter{lines});
  lines.endLine();
  return lines.bytes();
}

std::string savedFlagFileBytes(double savedFlag) { return LineWriter().number(savedFlag).endLine().bytes(); }

std::string dateFileBytes(const std::string& date) { return LineWriter().text(date).endLine().bytes(); }

CharacterRecord parseCharacter(std::string_view bytes, bool cut) {
  CharacterRecord c;
  // Parsing ends with the last listed item; whatever follows it in the file is not checked.
  characterItems(c, FieldReader(bytes, cut, kPlayerFile, kReadPlayer));
  return c;
}

StatsRecord parseStats(std::string_view bytes, bool cut) {
  StatsRecord s;
  statsItems(s, FieldReader(bytes, cut, kStatsFile, kReadStats));
  return s;
}

double parseSavedFlag(std::string_view bytes, bool cut) {
  double flag = 0;
  FieldReader(bytes, cut, kSavedFlagFile, kReadSavedFlag)(flag);
  return flag;
}

std::string parseDate(std::string_view bytes, bool cut) {
  std::string date;
  FieldReader(bytes, cut, kDateFile, kReadDate)(date);
  return date;
}

CharacterRecord GameFiles::readCharacter() const {
  const auto file = readFile(*store_, unit_, kPlayerFile, kReadPlayer);
  return parseCharacter(file.bytes, file.cut);
}

StatsRecord GameFiles::readStats() const {
  const auto file = readFile(*store_, unit_, kStatsFile, kReadStats);
  return parseStats(file.bytes, file.cut);
}

void GameFiles::writeCharacter(const CharacterRecord& character) const {
  writeFiles({{kPlayerFile, characterFileBytes(character)}});
}

void GameFiles::writeStats(const StatsRecord& stats) const {
  writeFiles({{kStatsFile, statsFileBytes(stats)}});
}

void GameFiles::loadCharacter(CharacterRecord& character, StatsRecord& stats) const {
  character = readCharacter();
  stats = readStats();
}

void GameFiles::saveCharacter(const CharacterRecord& character, const StatsRecord& stats) const {
  // Both files go in one list, and so in one replace call; two separate writes could leave a new
  // PLAYER.DAT beside an old statz.dat after a crash.
  writeFiles({{kPlayerFile, characterFileBytes(character)}, {kStatsFile, statsFileBytes(stats)}});
}

double GameFiles::readSavedFlag() const {
  const auto file = readFile(*store_, unit_, kSavedFlagFile, kReadSavedFlag);
  return parseSavedFlag(file.bytes, file.cut);
}

void GameFiles::writeSavedFlag() const { writeFiles({{kSavedFlagFile, savedFlagFileBytes(1)}}); }

std::string GameFiles::readLastPlayDate() const {
  const auto file = readFile(*store_, unit_, kDateFile, kReadDate);
  return parseDate(file.bytes, file.cut);
}

void GameFiles::writeLastPlayDate(const std::string& date) const {
  writeFiles({{kDateFile, dateFileBytes(date)}});
}

}  // namespace save
