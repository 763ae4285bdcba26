// The start of a recording on a disk that takes no more: the reason is the
// system's, and no file is left behind to block the same name.
#include "replay/recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "replay/recorded_game.h"
#include "scripted_recording.h"

namespace replay {
namespace {

// Files written in its lifetime may grow to `bytes` only, and a write past
// that fails with EFBIG instead of stopping the test.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) : oldHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    ::getrlimit(RLIMIT_FSIZE, &old_);
    rlimit limited = old_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit old_{};
  void (*oldHandler_)(int);
};

TEST(Recorder, AHeaderThatCannotBeWrittenLeavesNoFileAndSaysWhy) {
  support::TestFolder records;
  support::TestFolder game;
  save::MemoryStore store = testing::newGameFiles();
  const std::filesystem::path file = records / "game.rec";
  std::string error;
  {
    const FileSizeLimit limit(16);  // part of the header's first line
    EXPECT_EQ(startRecording(file, game.path(), store, error), nullptr);
  }
  EXPECT_EQ(error, "cannot record into " + file.string() + ": File too large");
  EXPECT_FALSE(std::filesystem::exists(file));
  // Once the disk takes it, the same name records.
  error.clear();
  EXPECT_NE(startRecording(file, game.path(), store, error), nullptr) << error;
  EXPECT_TRUE(std::filesystem::exists(file));
}

}  // namespace
}  // namespace replay
