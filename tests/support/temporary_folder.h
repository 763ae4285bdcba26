// A fresh temporary folder for a test or a benchmark, and its files.
//
// Offered to: the tests (through TestFolder, which keeps the folder of a
// failed test) and the benchmarks. Header only, so that every test program
// and the benchmarks use it without building it apart.
#pragma once

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "save/file_store.h"

namespace support {

class TemporaryFolder {
 public:
  // Makes a folder under `base` named `prefix` and six random characters.
  TemporaryFolder(const std::filesystem::path& base, const std::string& prefix) {
    std::string pattern = (base / (prefix + "XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::system_error(errno, std::generic_category(), "cannot make a folder under " + base.string());
    }
    path_ = pattern;
  }
  explicit TemporaryFolder(const std::string& prefix) : TemporaryFolder(std::filesystem::temp_directory_path(), prefix) {}
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  // Removes the folder with everything in it, unless it is kept.
  ~TemporaryFolder() {
    if (kept_) return;
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  // Writes a file of the folder with exactly these bytes, replacing it.
  void write(const std::string& name, std::string_view bytes) const {
    std::ofstream(path_ / name, std::ios::binary | std::ios::trunc) << bytes;
  }
  // The bytes of a file of the folder ("" when it does not exist).
  std::string read(const std::string& name) const {
    std::ifstream in(path_ / name, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  void remove(const std::string& name) const {
    std::error_code ignored;
    std::filesystem::remove(path_ / name, ignored);
  }
  bool has(const std::string& name) const { return std::filesystem::exists(path_ / name); }
  // The names in the folder, sorted, leaving out the commit record that a
  // running game keeps beside the save files.
  std::vector<std::string> names() const {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(path_)) {
      const std::string name = entry.path().filename().string();
      if (name != save::kCommitRecordFile) found.push_back(name);
    }
    std::sort(found.begin(), found.end());
    return found;
  }

  // Leaves the folder in place at the end.
  void keep() { kept_ = true; }

 private:
  std::filesystem::path path_;
  bool kept_ = false;
};

}  // namespace support
