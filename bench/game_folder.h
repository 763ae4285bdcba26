// Game folders for the benchmarks: temporary folders with a saved character,
// and what kind of file system holds them.
#pragma once

#include <filesystem>
#include <string>

#include "support/temporary_folder.h"

namespace bench {

// A fresh folder made under `base`, removed with everything in it at the end.
using TemporaryFolder = support::TemporaryFolder;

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
