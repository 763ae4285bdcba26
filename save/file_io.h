// Whole-file reads and crash-safe whole-file writes in the game folder.
//
// Offered to: the save files. A write goes to a temporary file in the same
// folder, is flushed to disk, and is renamed over the old file, after which
// the folder is flushed too: a kill or a power loss at any moment leaves the
// file wholly old or wholly new.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace save {

// The whole file, or nothing when it does not exist. Throws std::system_error
// for any other failure. Reads at most kLargestFile bytes; the rest of a
// larger file is ignored.
inline constexpr std::size_t kLargestFile = 1 << 20;
std::optional<std::string> readWholeFile(const std::filesystem::path& path);

// Replaces the file with `bytes`. Throws std::system_error on failure; the old
// file is then untouched and no temporary file is left behind. Temporary
// files of this file that a killed save left behind are removed first.
void replaceFile(const std::filesystem::path& path, std::string_view bytes);

}  // namespace save
