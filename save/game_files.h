// The four game files in the game folder: PLAYER.DAT, statz.dat, PSAV.DAT and
// TIME.DAT.
//
// Offered to: start-up, creation and every screen that saves. Every failure
// throws FileError with the message the error stop shows ("File not found",
// "Input past end of file", or one that names the failure). At no time is
// more than one of the files open.
#pragma once

#include <filesystem>
#include <string>

#include "save/file_error.h"
#include "save/records.h"

namespace save {

inline constexpr const char* kPlayerFile = "PLAYER.DAT";
inline constexpr const char* kStatsFile = "statz.dat";
inline constexpr const char* kSavedFlagFile = "PSAV.DAT";
inline constexpr const char* kDateFile = "TIME.DAT";

// The bytes each file holds for the given values.
std::string characterFileBytes(const CharacterRecord& character);
std::string statsFileBytes(const StatsRecord& stats);
std::string savedFlagFileBytes(double savedFlag);
std::string dateFileBytes(const std::string& date);

// Reading the bytes of each file (what the files below use); FileError on
// failure, with `fileName` in messages that name the file.
CharacterRecord parseCharacter(std::string_view bytes, const char* fileName = kPlayerFile);
StatsRecord parseStats(std::string_view bytes, const char* fileName = kStatsFile);
double parseSavedFlag(std::string_view bytes);
std::string parseDate(std::string_view bytes);

class GameFiles {
 public:
  explicit GameFiles(std::filesystem::path folder) : folder_(std::move(folder)) {}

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

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace save
