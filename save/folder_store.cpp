#include "save/file_store.h"

namespace save {

std::optional<FileContents> FolderStore::read(const std::string& name) { return readWholeFile(folder_ / name); }

void FolderStore::replace(const std::vector<FileWrite>& files) {
  // All the files stand in one folder: one flush of it after the last rename
  // makes every rename durable.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const bool last = i + 1 == files.size();
    replaceFile(folder_ / files[i].name, files[i].bytes, {}, last ? FolderFlush::Now : FolderFlush::Later);
  }
}

}  // namespace save
