#include "save/commit_record.h"

#include <gtest/gtest.h>

#include <string>

namespace save {
namespace {

const CommitRecord kRecord{7, {{"PLAYER.DAT", "\"Wanderer\",1\r\n"}, {"statz.dat", std::string("1\0,2\r\n", 6)}}};

TEST(CommitRecord, ReadsBackWhatWasWrittenAndIgnoresWhatFollows) {
  const std::string bytes = encodeRecord(kRecord);
  EXPECT_EQ(decodeRecord(bytes), kRecord);
  EXPECT_EQ(decodeRecord(bytes + "an older, longer record's tail"), kRecord);
  EXPECT_EQ(decodeRecord(encodeRecord({1, {}})), (CommitRecord{1, {}}));
}

// A crash while the record is written leaves it cut short or partly of old
// bytes: it never reads as a record.
TEST(CommitRecord, ATornRecordReadsAsNothing) {
  const std::string bytes = encodeRecord(kRecord);
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_FALSE(decodeRecord(bytes.substr(0, length)).has_value()) << length;
  }
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string changed = bytes;
    changed[at] = static_cast<char>(changed[at] ^ 0x20);
    EXPECT_FALSE(decodeRecord(changed).has_value()) << at;
    changed[at] = '\0';
    if (changed != bytes) {
      EXPECT_FALSE(decodeRecord(changed).has_value()) << at;
    }
  }
}

}  // namespace
}  // namespace save
