#include "save/game_files.h"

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

console::ErrorPlace placeOf(Step step) { return {kSegment, step}; }

// Turns a reader's problem into the error stop's message.
[[noreturn]] void failRead(const ItemReader& reader, const char* fileName, Step step) {
  switch (reader.problem().value_or(ReadProblem::PastEnd)) {
    case ReadProblem::PastEnd:
      throw FileError(kInputPastEnd, placeOf(step));
    case ReadProblem::NotANumber:
      throw FileError(std::string("Bad number in ") + fileName, placeOf(step));
    case ReadProblem::TooLarge:
      throw FileError(std::string("Number too large in ") + fileName, placeOf(step));
    case ReadProblem::TooLong:
      throw FileError(std::string("Input too long in ") + fileName, placeOf(step));
  }
  throw FileError(kInputPastEnd, placeOf(step));
}

// Reads items into fields, stopping at the first problem.
class FieldReader {
 public:
  FieldReader(std::string_view bytes, bool cut, const char* fileName, Step step)
      : reader_(bytes, cut), fileName_(fileName), step_(step) {}
  void operator()(std::string& field) { field = check(reader_.text()); }
  void operator()(double& field) { field = check(reader_.number()); }
  void operator()(float& field) { field = check(reader_.single()); }

 private:
  template <typename T>
  T check(std::optional<T> value) {
    if (!value) failRead(reader_, fileName_, step_);
    return *value;
  }
  ItemReader reader_;
  const char* fileName_;
  Step step_;
};

FileContents readFile(FileStore& store, const char* name, Step step) {
  std::optional<FileContents> contents;
  try {
    contents = store.read(name);
  } catch (const FileSystemFailure& failure) {
    throw FileError(failure.what(), placeOf(step));
  }
  if (!contents) throw FileError(kFileNotFound, placeOf(step));
  return std::move(*contents);
}

// The step of writing the named file, shown when that write fails.
Step writeStepOf(const std::string& name) {
  if (name == kStatsFile) return kWriteStats;
  if (name == kSavedFlagFile) return kWriteSavedFlag;
  if (name == kDateFile) return kWriteDate;
  return kWritePlayer;
}

void writeFiles(FileStore& store, const std::vector<FileWrite>& files) {
  try {
    store.replace(files);
  } catch (const FileSystemFailure& failure) {
    throw FileError(failure.what(), placeOf(writeStepOf(failure.file().empty() ? files.front().name : failure.file())));
  }
}

}  // namespace

std::string characterFileBytes(const CharacterRecord& c) {
  LineWriter line;
  line.text(c.name)
      .number(c.experience)
      .number(c.level)
      .number(c.monsterFights)
      .number(c.gold)
      .text(c.weapon)
      .text(c.armor)
      .number(c.charm)
      .text(c.sex)
      .number(c.hitPoints)
      .number(c.maxHitPoints)
      .number(c.playerFights)
      .number(c.bankGold)
      .number(c.attack)
      .number(c.defense)
      .number(c.gems)
      .endLine();
  return line.bytes();
}

std::string statsFileBytes(const StatsRecord& s) {
  LineWriter lines;
  lines.number(s.strength)
      .number(s.dexterity)
      .number(s.constitution)
      .number(s.armorClass)
      .text(s.masterFoughtToday)
      .text(s.spareFlag)
      .number(s.weaponNumber)
      .endLine()
      .number(s.spareNumber)
      .number(s.armorNumber)
      .number(s.weaponPrice)
      .number(s.armorPrice)
      .number(s.weaponBonus)
      .number(s.armorBonus)
      .endLine();
  return lines.bytes();
}

std::string savedFlagFileBytes(double savedFlag) { return LineWriter().number(savedFlag).endLine().bytes(); }

std::string dateFileBytes(const std::string& date) { return LineWriter().text(date).endLine().bytes(); }

CharacterRecord parseCharacter(std::string_view bytes, bool cut) {
  CharacterRecord c;
  FieldReader read(bytes, cut, kPlayerFile, kReadPlayer);
  read(c.name);
  read(c.experience);
  read(c.level);
  read(c.monsterFights);
  read(c.gold);
  read(c.weapon);
  read(c.armor);
  read(c.charm);
  read(c.sex);
  read(c.hitPoints);
  read(c.maxHitPoints);
  read(c.playerFights);
  read(c.bankGold);
  read(c.attack);
  read(c.defense);
  read(c.gems);
  return c;
}

StatsRecord parseStats(std::string_view bytes, bool cut) {
  StatsRecord s;
  FieldReader read(bytes, cut, kStatsFile, kReadStats);
  read(s.strength);
  read(s.dexterity);
  read(s.constitution);
  read(s.armorClass);
  read(s.masterFoughtToday);
  read(s.spareFlag);
  read(s.weaponNumber);
  read(s.spareNumber);
  read(s.armorNumber);
  read(s.weaponPrice);
  read(s.armorPrice);
  read(s.weaponBonus);
  read(s.armorBonus);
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
  const auto file = readFile(*store_, kPlayerFile, kReadPlayer);
  return parseCharacter(file.bytes, file.cut);
}

StatsRecord GameFiles::readStats() const {
  const auto file = readFile(*store_, kStatsFile, kReadStats);
  return parseStats(file.bytes, file.cut);
}

void GameFiles::writeCharacter(const CharacterRecord& character) const {
  writeFiles(*store_, {{kPlayerFile, characterFileBytes(character)}});
}

void GameFiles::writeStats(const StatsRecord& stats) const {
  writeFiles(*store_, {{kStatsFile, statsFileBytes(stats)}});
}

void GameFiles::loadCharacter(CharacterRecord& character, StatsRecord& stats) const {
  character = readCharacter();
  stats = readStats();
}

void GameFiles::saveCharacter(const CharacterRecord& character, const StatsRecord& stats) const {
  writeFiles(*store_, {{kPlayerFile, characterFileBytes(character)}, {kStatsFile, statsFileBytes(stats)}});
}

double GameFiles::readSavedFlag() const {
  const auto file = readFile(*store_, kSavedFlagFile, kReadSavedFlag);
  return parseSavedFlag(file.bytes, file.cut);
}

void GameFiles::writeSavedFlag() const { writeFiles(*store_, {{kSavedFlagFile, savedFlagFileBytes(1)}}); }

std::string GameFiles::readLastPlayDate() const {
  const auto file = readFile(*store_, kDateFile, kReadDate);
  return parseDate(file.bytes, file.cut);
}

void GameFiles::writeLastPlayDate(const std::string& date) const {
  writeFiles(*store_, {{kDateFile, dateFileBytes(date)}});
}

}  // namespace save
