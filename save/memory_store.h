// A store that keeps the game files in memory: nothing touches the disk.
//
// Offered to: the replay of a recorded game, which starts from the files as
// the recording holds them, and to tests.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "save/file_store.h"

namespace save {

class MemoryStore final : public FileStore {
 public:
  MemoryStore() = default;
  explicit MemoryStore(std::map<std::string, FileContents> files) : files_(std::move(files)) {}

  std::optional<FileContents> read(const std::string& name) override;
  void replace(const std::vector<FileWrite>& files) override;

  // Puts a file in the store as it is, or takes it away (nothing).
  void set(const std::string& name, std::optional<FileContents> contents);

 private:
  std::map<std::string, FileContents> files_;
};

}  // namespace save
