// The recording options of the command line.
#include "replay/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace replay {
namespace {

using Mode = RecordingOption::Mode;

// A list of arguments and what must be true after the call, for refused rows too: with "--check=a"
// and "--replay=b" the option keeps Check and "a" from the first.
struct OptionCase {
  std::vector<std::string> args;
  bool taken;
  Mode mode;
  std::string file;
  // Compared only when the call succeeds; in refused rows the empty list says nothing.
  std::vector<std::string> left;
  // A part of the message, not all of it.
  std::string error;
};

TEST(RecordingOptions, EachOptionTakesItsFileAndLeavesTheRest) {
  const std::vector<OptionCase> cases = {
      {{}, true, Mode::Play, "", {}, ""},
      {{"--version"}, true, Mode::Play, "", {"--version"}, ""},
      {{"--record=day.rec"}, true, Mode::Record, "day.rec", {}, ""},
      {{"--folder=x", "--record", "day.rec"}, true, Mode::Record, "day.rec", {"--folder=x"}, ""},
      {{"--replay=a b.rec"}, true, Mode::Replay, "a b.rec", {}, ""},
      {{"--check=t/g.rec"}, true, Mode::Check, "t/g.rec", {}, ""},
      {{"--watch", "/tmp/w"}, true, Mode::Watch, "/tmp/w", {}, ""},
      {{"--record="}, false, Mode::Play, "", {}, "--record needs a file: --record=FILE"},
      {{"--watch"}, false, Mode::Play, "", {}, "--watch needs a file: --watch=FILE"},
      {{"--check=a", "--replay=b"}, false, Mode::Check, "a", {}, "only one of --record, --replay, --check and --watch"},
      {{"--recorder=x"}, true, Mode::Play, "", {"--recorder=x"}, ""},
  };
  for (const OptionCase& c : cases) {
    // A copy, because the call removes what it takes from the list it is given.
    std::vector<std::string> args = c.args;
    RecordingOption option;
    std::string error;
    EXPECT_EQ(takeRecordingOption(args, option, error), c.taken) << ::testing::PrintToString(c.args);
    EXPECT_EQ(option.mode, c.mode) << ::testing::PrintToString(c.args);
    // A relative name comes back absolute: "day.rec" with /srv as the current folder is
    // /srv/day.rec. No file stays an empty path.
    EXPECT_EQ(option.file, c.file.empty() ? std::filesystem::path() : std::filesystem::absolute(c.file))
        << ::testing::PrintToString(c.args);
    if (c.taken) {
      EXPECT_EQ(args, c.left) << ::testing::PrintToString(c.args);
    }
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    // Needed beside the search above, which finds an empty text in any message and so proves
    // nothing for accepted rows.
    EXPECT_EQ(error.empty(), c.error.empty()) << error;
  }
}

}  // namespace
}  // namespace replay
