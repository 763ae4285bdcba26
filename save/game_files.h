// The four game files in the game folder: PLAYER.DAT, statz.dat, PSAV.DAT and
// TIME.DAT.
//
// Offered to: start-up, creation and every screen that saves. Every failure
// throws FileError with the message the error stop shows: "File not found",
// one of the reading messages below, or one that names a failure of the file
// system ("Cannot replace PLAYER.DAT: Is a directory"). At no time is more
// than one of the files open. A call that writes both character files (and
// every unit, below) saves them as one unit.
#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "save/file_error.h"
#include "save/file_store.h"
#include "save/records.h"

namespace save {

inline constexpr const char* kPlayerFile = "PLAYER.DAT";
inline constexpr const char* kStatsFile = "statz.dat";
inline constexpr const char* kSavedFlagFile = "PSAV.DAT";
inline constexpr const char* kDateFile = "TIME.DAT";
// The four, in the order a save lists them.
inline constexpr std::array<const char*, 4> kGameFileNames = {kPlayerFile, kStatsFile, kSavedFlagFile, kDateFile};

// The bytes each file holds for the given values. A number that is not
// finite is written as the nearest value that reads back (see LineWriter).
std::string characterFileBytes(const CharacterRecord& character);
std::string statsFileBytes(const StatsRecord& stats);
std::string savedFlagFileBytes(double savedFlag);
std::string dateFileBytes(const std::string& date);

// Reading the bytes of each file (what GameFiles uses), by the rules of
// ItemReader. A file that cannot be read throws FileError with one of these
// messages:
//   "Input past end of file"          the file ends before its last item
//   "Bad number in PLAYER.DAT"        a number item holds something else
//   "Number too large in PLAYER.DAT"  a number beyond the range of its field
//   "Input too long in PLAYER.DAT"    the file is cut at kLargestFile bytes
//                                     (`cut`) before its last item
// with the name of the file read.
CharacterRecord parseCharacter(std::string_view bytes, bool cut = false);
StatsRecord parseStats(std::string_view bytes, bool cut = false);
double parseSavedFlag(std::string_view bytes, bool cut = false);
std::string parseDate(std::string_view bytes, bool cut = false);

class GameFiles {
 public:
  // The files of the game folder on disk.
  explicit GameFiles(std::filesystem::path folder)
      : owned_(std::make_shared<FolderStore>(std::move(folder))), store_(owned_.get()) {}
  // The files kept by `store`, which outlives every copy of this object.
  explicit GameFiles(FileStore& store) : store_(&store) {}

  CharacterRecord readCharacter() const;
  StatsRecord readStats() const;
  void writeCharacter(const CharacterRecord& character) const;
  void writeStats(const StatsRecord& stats) const;

  // PLAYER.DAT, then statz.dat.
  void loadCharacter(CharacterRecord& character, StatsRecord& stats) const;
  void saveCharacter(const CharacterRecord& character, const StatsRecord& stats) const;

  double readSavedFlag() const;
  void writeSavedFlag() const;  // the number 1
  std::string readLastPlayDate() const;
  void writeLastPlayDate(const std::string& date) const;

  // Runs `steps`, holding back every file they write, and then saves those
  // files together as one unit: after a crash at any moment the next start
  // finds all of them new or all of them old. Reads inside the unit see its
  // writes. When a step fails (a read error, a damaged file, anything), none
  // of the unit's files is saved: the folder stays as it was before the unit
  // and the failure goes on. Units do not nest: one inside another is part
  // of it.
  void asOneUnit(const std::function<void()>& steps) const;

 private:
  void writeFiles(const std::vector<FileWrite>& files) const;

  std::shared_ptr<FileStore> owned_;
  FileStore* store_;
  mutable std::vector<FileWrite>* unit_ = nullptr;  // the unit being held, if any
};

}  // namespace save
