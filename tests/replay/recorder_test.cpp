// The start of a recording on a disk that takes no more: the reason is the
// system's, and no file is left behind to block the same name. A recording
// with a size limit stops before it would pass it, its lines whole.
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

TEST(Recorder, ASizeLimitStopsTheRecordingBeforeItPassesTheLimitWithItsLinesWhole) {
  support::TestFolder records;
  save::MemoryStore store = testing::newGameFiles();
  const std::filesystem::path file = records / "game.rec";
  auto recorder = Recorder::create(file, store, 80, 25);
  const auto header = std::filesystem::file_size(file);
  constexpr std::uintmax_t kLimit = 2000;
  recorder->limitSize(kLimit);
  Event key;
  key.kind = Event::Kind::Key;
  key.key = "v";
  for (int i = 0; i < 500; ++i) recorder->write(key);
  recorder->end(0);
  const std::string text = records.read("game.rec");
  EXPECT_LE(text.size(), kLimit);
  EXPECT_GT(text.size(), kLimit - 40) << "it stopped well before the limit";
  EXPECT_GT(text.size(), header);
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(recorder->failure(), "it reached its size limit of 2000 bytes");
  EXPECT_EQ(text.find(" end 0\n"), std::string::npos);
}

}  // namespace
}  // namespace replay
