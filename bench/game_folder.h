// Game folders for the benchmarks: temporary folders with a saved character,
// and what kind of file system holds them.
#pragma once

#include <filesystem>
#include <string>


namespace bench {

// A fresh folder made under `base`, removed with everything in it at the end.
class TemporaryFolder {
 public:
  TemporaryFolder(const std::filesystem::path& base, const std::string& prefix);
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  ~TemporaryFolder();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// The folder that holds this program (the build folder of the benchmarks).
std::filesystem::path programFolder();

// The name of the file system that holds `path` ("ext4", "tmpfs", ...), from
// statfs.
std::string fileSystemName(const std::filesystem::path& path);
bool onTmpfs(const std::filesystem::path& path);

// Writes PLAYER.DAT, statz.dat, PSAV.DAT (1) and TIME.DAT (`date`), so that a
// start on that date goes straight to the weather screen.
void prepareSavedGame(const std::filesystem::path& folder, const std::string& date);

}  // namespace bench
