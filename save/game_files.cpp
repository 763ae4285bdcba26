#include "save/game_files.h"

#include <cmath>
#include <limits>
#include <system_error>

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

// A value that is not finite is never written: keep the largest finite one.
double finite(double value) {
  if (std::isnan(value)) return 0.0;
  if (std::isinf(value)) return std::copysign(std::numeric_limits<double>::max(), value);
  return value;
}
float finite(float value) {
  if (std::isnan(value)) return 0.0F;
  if (std::isinf(value)) return std::copysign(std::numeric_limits<float>::max(), value);
  return value;
}

// Turns a reader's problem into the error stop's message.
[[noreturn]] void failRead(const ItemReader& reader, const char* fileName, Step step) {
  switch (reader.problem().value_or(ReadProblem::PastEnd)) {
    case ReadProblem::PastEnd:
      throw FileError(kInputPastEnd, placeOf(step));
    case ReadProblem::NotANumber:
      throw FileError(std::string("Bad number in ") + fileName, placeOf(step));
    case ReadProblem::TooLarge:
      throw FileError(std::string("Number too large in ") + fileName, placeOf(step));
  }
  throw FileError(kInputPastEnd, placeOf(step));
}

// Reads items into fields, stopping at the first problem.
class FieldReader {
 public:
  FieldReader(std::string_view bytes, const char* fileName, Step step)
      : reader_(bytes), fileName_(fileName), step_(step) {}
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

std::string readFile(const std::filesystem::path& folder, const char* name, Step step) {
  std::optional<std::string> bytes;
  try {
    bytes = readWholeFile(folder / name);
  } catch (const std::system_error& error) {
    throw FileError(error.what(), placeOf(step));
  }
  if (!bytes) throw FileError(kFileNotFound, placeOf(step));
  return *bytes;
}

void writeFile(const std::filesystem::path& folder, const char* name, const std::string& bytes, Step step) {
  try {
    replaceFile(folder / name, bytes);
  } catch (const std::system_error& error) {
    throw FileError(error.what(), placeOf(step));
  }
}

}  // namespace

std::string characterFileBytes(const CharacterRecord& c) {
  LineWriter line;
  line.text(c.name)
      .number(finite(c.experience))
      .number(finite(c.level))
      .number(finite(c.monsterFights))
      .number(finite(c.gold))
      .text(c.weapon)
      .text(c.armor)
      .number(finite(c.charm))
      .text(c.sex)
      .number(finite(c.hitPoints))
      .number(finite(c.maxHitPoints))
      .number(finite(c.playerFights))
      .number(finite(c.bankGold))
      .number(finite(c.attack))
      .number(finite(c.defense))
      .number(finite(c.gems))
      .endLine();
  return line.bytes();
}

std::string statsFileBytes(const StatsRecord& s) {
  LineWriter lines;
  lines.number(finite(s.strength))
      .number(finite(s.dexterity))
      .number(finite(s.constitution))
      .number(finite(s.armorClass))
      .text(s.masterFoughtToday)
      .text(s.spareFlag)
      .number(finite(s.weaponNumber))
      .endLine()
      .number(finite(s.spareNumber))
      .number(finite(s.armorNumber))
      .number(finite(s.weaponPrice))
      .number(finite(s.armorPrice))
      .number(finite(s.weaponBonus))
      .number(finite(s.armorBonus))
      .endLine();
  return lines.bytes();
}

std::string savedFlagFileBytes(double savedFlag) { return LineWriter().number(finite(savedFlag)).endLine().bytes(); }

std::string dateFileBytes(const std::string& date) { return LineWriter().text(date).endLine().bytes(); }

CharacterRecord parseCharacter(std::string_view bytes, const char* fileName) {
  CharacterRecord c;
  FieldReader read(bytes, fileName, kReadPlayer);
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

StatsRecord parseStats(std::string_view bytes, const char* fileName) {
  StatsRecord s;
  FieldReader read(bytes, fileName, kReadStats);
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

double parseSavedFlag(std::string_view bytes) {
  double flag = 0;
  FieldReader(bytes, kSavedFlagFile, kReadSavedFlag)(flag);
  return flag;
}

std::string parseDate(std::string_view bytes) {
  std::string date;
  FieldReader(bytes, kDateFile, kReadDate)(date);
  return date;
}

CharacterRecord GameFiles::readCharacter() const { return parseCharacter(readFile(folder_, kPlayerFile, kReadPlayer)); }
StatsRecord GameFiles::readStats() const { return parseStats(readFile(folder_, kStatsFile, kReadStats)); }

void GameFiles::writeCharacter(const CharacterRecord& character) const {
  writeFile(folder_, kPlayerFile, characterFileBytes(character), kWritePlayer);
}

void GameFiles::writeStats(const StatsRecord& stats) const {
  writeFile(folder_, kStatsFile, statsFileBytes(stats), kWriteStats);
}

void GameFiles::loadCharacter(CharacterRecord& character, StatsRecord& stats) const {
  character = readCharacter();
  stats = readStats();
}

void GameFiles::saveCharacter(const CharacterRecord& character, const StatsRecord& stats) const {
  writeCharacter(character);
  writeStats(stats);
}

double GameFiles::readSavedFlag() const {
  return parseSavedFlag(readFile(folder_, kSavedFlagFile, kReadSavedFlag));
}

void GameFiles::writeSavedFlag() const { writeFile(folder_, kSavedFlagFile, savedFlagFileBytes(1), kWriteSavedFlag); }

std::string GameFiles::readLastPlayDate() const { return parseDate(readFile(folder_, kDateFile, kReadDate)); }

void GameFiles::writeLastPlayDate(const std::string& date) const {
  writeFile(folder_, kDateFile, dateFileBytes(date), kWriteDate);
}

}  // namespace save
