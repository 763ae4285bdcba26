// A save waits for one flush and no more: the commit record's. The flush
// calls of this test program are counted (the program's own fdatasync and
// fsync stand in front of the C library's), so that a save which stops
// flushing its record, or starts flushing more, fails here.
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>

#include "save/file_store.h"
#include "save/temp_folder.h"

namespace {

std::atomic<int> dataFlushes{0};
std::atomic<int> fullFlushes{0};

}  // namespace

extern "C" int fdatasync(int fd) {
  ++dataFlushes;
  return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

extern "C" int fsync(int fd) {
  ++fullFlushes;
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace save {
namespace {

TEST(OneFlush, EachSaveWaitsForTheRecordsFlushAlone) {
  testing::TempFolder folder;
  FolderStore store(folder.path());
  // The first save makes the files and the record, and flushes the folder
  // once for the record's name.
  store.replace({{"PLAYER.DAT", "first\r\n"}, {"statz.dat", "first\r\n"}});
  constexpr int kSaves = 20;
  dataFlushes = 0;
  fullFlushes = 0;
  for (int i = 0; i < kSaves; ++i) {
    const std::string bytes = "save " + std::to_string(i) + "\r\n";
    store.replace({{"PLAYER.DAT", bytes}, {"statz.dat", bytes}});
  }
  EXPECT_EQ(dataFlushes, kSaves);
  EXPECT_EQ(fullFlushes, 0);
  // The end of the game flushes what the saves left to the system.
  store.settle();
  EXPECT_GT(dataFlushes + fullFlushes, kSaves);
  EXPECT_EQ(folder.read("PLAYER.DAT"), "save 19\r\n");
}

}  // namespace
}  // namespace save
