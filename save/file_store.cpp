/*
 * Merges two saves' file lists by exact name, working on its own copy of the earlier one.
 */
#include "save/file_store.h"

namespace save {

std::vector<FileWrite> filesAfter(std::vector<FileWrite> earlier, const std::vector<FileWrite>& later) {
  for (const FileWrite& file : later) {
    bool found = false;
    for (FileWrite& kept : earlier) {
      if (kept.name == file.name) {
        kept.bytes = file.bytes;
        found = true;
      }
    }
    // Once added, a name repeated in `later` matches above, so its last bytes win.
    if (!found) earlier.push_back(file);
  }
  return earlier;
}

}  // namespace save
