// What a test looks at in a file written by the game: its bytes and its
// permission bits.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace example {

// The bytes of a file ("" when it cannot be read).
inline std::string fileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The permission bits of a file or folder (0 when it does not exist).
inline unsigned modeOf(const std::filesystem::path& path) {
  struct stat found {};
  if (::stat(path.c_str(), &found) != 0) return 0;
  return found.st_mode & 07777;
}

}  // namespace example
