// Where the game files live: the seam between the game's four files and the
// place that keeps them.
//
// Offered to: GameFiles, which reads and replaces the files only through a
// store. The folder store keeps them in the game folder on disk; other stores
// keep them elsewhere (in memory, say) or watch what is saved.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "save/file_io.h"

namespace save {

// One file of a save: its name in the game folder and its new bytes.
struct FileWrite {
  std::string name;
  std::string bytes;
};

class FileStore {
 public:
  virtual ~FileStore() = default;

  // The named file's bytes, or nothing when it does not exist. Throws
  // FileSystemFailure for any other failure.
  virtual std::optional<FileContents> read(const std::string& name) = 0;

  // Replaces the files with their new bytes, in the order given. Throws
  // FileSystemFailure (naming the file that failed) on failure.
  virtual void replace(const std::vector<FileWrite>& files) = 0;
};

// The game folder on disk.
class FolderStore final : public FileStore {
 public:
  explicit FolderStore(std::filesystem::path folder) : folder_(std::move(folder)) {}

  std::optional<FileContents> read(const std::string& name) override;
  void replace(const std::vector<FileWrite>& files) override;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace save
