/*
 * Holds whole files in a map by name, so a write shows at the next read.
 */
#include "save/memory_store.h"

namespace save {

std::optional<FileContents> MemoryStore::read(const std::string& name) {
  const auto found = files_.find(name);
  if (found == files_.end()) return std::nullopt;
  return found->second;
}

void MemoryStore::replace(const std::vector<FileWrite>& files) {
  // A name given twice keeps the bytes of its later entry.
  for (const FileWrite& file : files) files_[file.name] = FileContents{file.bytes, false};
}

void MemoryStore::set(const std::string& name, std::optional<FileContents> contents) {
  if (contents) {
    files_[name] = std::move(*contents);
  } else {
    files_.erase(name);
  }
}

}  // namespace save
