// The commit record of the folder store: every file of a save, names and
// bytes, in one block that is written and flushed before any of the files is
// renamed into place. A record that reads back whole is a save that took
// place; a torn one (a crash while it was written) reads as nothing.
//
// Offered to: the folder store.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "save/file_store.h"

namespace save {

// The commit record file has two slots of this size, each holding one
// record. A save of the game is a few kilobytes at most (its texts are cut
// to 255 characters when read); a larger one is refused as too large.
inline constexpr std::size_t kRecordSlotBytes = std::size_t{32} << 10;

struct CommitRecord {
  // Grows by one with every record, so the later of two is known; it may
  // wrap past the largest value (the store compares it as a circle).
  std::uint64_t sequence = 0;
  std::vector<FileWrite> files;

  bool operator==(const CommitRecord&) const = default;
};

std::string encodeRecord(const CommitRecord& record);

// The record at the start of `bytes`, or nothing when they do not begin with
// a whole record (bytes after the record are ignored) or when it names
// something other than a file of the folder itself.
std::optional<CommitRecord> decodeRecord(std::string_view bytes);

}  // namespace save
