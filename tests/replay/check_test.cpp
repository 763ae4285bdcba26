// The check mode on games recorded in the test process: an unchanged
// recording matches; a save, a screen or a colour that differs is reported
// with where it is, the rows or lines and the keys before it; a cut,
// foreign or damaged recording is refused, each named for what it is. Recording changes nothing the game does.
#include "replay/check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

#include "game/dispatcher.h"
#include "scripted_recording.h"

namespace replay {
namespace {

using testing::kCreationAndBank;
using testing::newGameFiles;
using testing::playRecorded;

struct Checked {
  int status = -1;
  std::string out;
  std::string errors;
};

Checked check(const std::string& recording) {
  std::ostringstream out;
  std::ostringstream errors;
  Checked checked;
  checked.status = checkRecording(recording, "game.rec", out, errors);
  checked.out = out.str();
  checked.errors = errors.str();
  return checked;
}

// The recording with the first `from` after `after` replaced by `to`.
std::string edited(std::string text, const std::string& after, const std::string& from, const std::string& to) {
  const std::size_t start = text.find(after);
  EXPECT_NE(start, std::string::npos) << after;
  const std::size_t at = text.find(from, start);
  EXPECT_NE(at, std::string::npos) << from;
  return text.replace(at, from.size(), to);
}

class Check : public ::testing::Test {
 protected:
  // The check of the creation and the bank, recorded with the first `from`
  // after `after` replaced by `to`.
  Checked checkEdited(const std::string& after, const std::string& from, const std::string& to) {
    return check(edited(playRecorded(kCreationAndBank, store, clock, folder).recording, after, from, to));
  }

  support::TestFolder folder;
  save::MemoryStore store = newGameFiles();
  console::FakeClock clock{4'512'345, "12-24-2026"};
};

TEST_F(Check, AnUnchangedRecordingMatches) {
  const testing::PlayedGame played = playRecorded(kCreationAndBank, store, clock, folder);
  ASSERT_EQ(played.status, 0);
  // The game went through creation, the stats and the bank's deposit.
  EXPECT_NE(played.recording.find("save PLAYER.DAT \"\\\"Bob\\\""), std::string::npos) << played.recording;
  EXPECT_NE(played.recording.find("key \"\\r\""), std::string::npos);
  const Checked checked = check(played.recording);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.errors;
  EXPECT_NE(checked.out.find("game.rec: the replay matches: "), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find(" 20 keys"), std::string::npos) << checked.out;
}

TEST_F(Check, RecordingChangesNothingTheGameDoes) {
  const testing::PlayedGame recorded = playRecorded(kCreationAndBank, store, clock, folder);

  save::MemoryStore plainStore = newGameFiles();
  console::FakeClock plainClock{4'512'345, "12-24-2026"};
  console::ScriptedDevice device(&plainClock);
  device.setTimePerKey(std::chrono::milliseconds(370));
  device.setInteractive(true);
  device.type(kCreationAndBank);
  EXPECT_THROW(game::playGame(device, plainClock, plainStore), console::InputClosed);  // where the keys end

  EXPECT_EQ(device.lastMirrored(), recorded.last);
  EXPECT_EQ(device.mirrors(), recorded.mirrors);
  for (const char* name : kGameFiles) {
    const auto a = plainStore.read(name);
    const auto b = store.read(name);
    ASSERT_EQ(a.has_value(), b.has_value()) << name;
    if (a) {
      EXPECT_EQ(a->bytes, b->bytes) << name;
    }
  }
}

TEST_F(Check, ASaveThatDiffersIsReportedWithItsLinesAndTheKeysBefore) {
  // Creation's save of the new character, under another name.
  const Checked checked = checkEdited("key \"Y\"\n", "save PLAYER.DAT \"\\\"Bob", "save PLAYER.DAT \"\\\"Rob");
  EXPECT_EQ(checked.status, 1) << checked.out << checked.errors;
  EXPECT_NE(checked.out.find("game.rec: The replay differs from the recording: save 1 (line "), std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("  PLAYER.DAT line 1: recorded \"\\\"Rob\\\",1,1,15,500,"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("The keys before it (the last 8 of 8): \"y\" \"B\" \"o\" \"b\" \"\\r\" \"y\" \"M\" \"Y\"\n"),
            std::string::npos)
      << checked.out;
}

TEST_F(Check, AScreenThatDiffersIsReportedWithItsRows) {
  const Checked checked = checkEdited("screen", "Ya wanna play?", "Ya wanna stay?");
  EXPECT_EQ(checked.status, 1) << checked.out << checked.errors;
  // The time in is the recorder's own, a millisecond or so on a busy machine.
  EXPECT_NE(checked.out.find("screen 1 (line 8 of the recording, 0.00"), std::string::npos) << checked.out;
  EXPECT_NE(checked.out.find(" s in, after key 0) shows other rows:\n"
                             "  row 10 recorded \"                   Ya wanna stay?\"\n"
                             "         replayed \"                   Ya wanna play?\"\n"),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("No key came before it."), std::string::npos) << checked.out;
}

TEST_F(Check, AColourThatDiffersIsReportedWithItsRow) {
  const Checked checked = checkEdited("row 10 ", "19x7/0 14xa/0", "19x7/0 14xb/0");
  EXPECT_EQ(checked.status, 1) << checked.out << checked.errors;
  EXPECT_NE(checked.out.find("  row 10 \"                   Ya wanna play?\" in other foreground colours:\n"
                             "         recorded 7777777777777777777bbbbbbbbbbbbbb777"),
            std::string::npos)
      << checked.out;
}

TEST_F(Check, AKeyMoreOrLessIsReportedWhereTheGameGoesAnotherWay) {
  const Checked checked = checkEdited("key \"y\"", "key \"y\"", "key \"n\"");
  EXPECT_EQ(checked.status, 1) << checked.out;
  EXPECT_NE(checked.out.find("The replay differs from the recording: "), std::string::npos) << checked.out;
}

// The number of whole lines of `text`.
int wholeLines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

// A recording cut anywhere (before a screen, before a key, among a screen's
// rows, inside a line) is cut short at its last whole line: never a
// difference, whatever the game does next.
TEST_F(Check, ARecordingCutAnywhereIsCutShortAtItsLastWholeLine) {
  const std::string recording = playRecorded(kCreationAndBank, store, clock, folder).recording;
  const auto before = [&](const std::string& text) {
    const std::size_t at = recording.find(text);
    EXPECT_NE(at, std::string::npos) << text;
    return recording.substr(0, recording.rfind('\n', at) + 1);
  };
  const std::size_t firstRows = recording.find("\nrow ", recording.find(" screen "));
  const std::string cuts[] = {
      before(" screen "),                                    // the first screen
      before(" key \"y\""),                                 // a key
      recording.substr(0, recording.find('\n', firstRows + 1) + 1),  // among the first screen's rows
      recording.substr(0, recording.rfind('\n', recording.rfind(" end 0\n")) + 1),  // before the end
      recording.substr(0, recording.rfind(" end 0\n") + 3),                      // inside the last line
  };
  for (const std::string& cut : cuts) {
    const Checked checked = check(cut);
    EXPECT_EQ(checked.status, 2) << checked.out;
    EXPECT_EQ(checked.errors, "mossglen: game.rec: the recording is cut short at line " +
                                  std::to_string(wholeLines(cut)) +
                                  ", before the game's end (the game was killed, or the file was cut)\n");
    EXPECT_EQ(checked.out, "");
  }
}

TEST_F(Check, AForeignOrDamagedRecordingIsRefusedWithStatusTwo) {
  const std::string recording = playRecorded(kCreationAndBank, store, clock, folder).recording;
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {edited(recording, "game ", gameVersion(), "0.0.1"), "the recording was made by mossglen 0.0.1; this is mossglen"},
      // What the message quotes of the file is shown with visible escapes.
      {"mossglen-recording 1\ngame 1.0\x1b[2J\n", "made by mossglen 1.0\\e[2J; this is"},
      {"#include <stdio.h>\n", "this is not a recording of the game"},
      {"", "mossglen: game.rec: the recording is empty\n"},
      {recording.substr(0, recording.find("terminal")), "mossglen: game.rec: the recording is cut short in its header\n"},
      // Line endings changed: named as such, not as a version.
      {std::regex_replace(recording, std::regex("\n"), "\r\n"),
       "mossglen: game.rec: line 1 ends in CR LF: the recording's lines end in LF alone (it was copied as text, "
       "perhaps)\n"},
  };
  for (const auto& c : cases) {
    const Checked checked = check(c.text);
    EXPECT_EQ(checked.status, 2) << c.text.substr(0, 40);
    EXPECT_NE(checked.errors.find(c.error), std::string::npos) << checked.errors;
    EXPECT_EQ(checked.out, "");
  }
}

// The first screen left out of the recording is named as missing, not as
// "screen 0" at "line 0".
TEST_F(Check, AMissingFirstScreenIsNamedSo) {
  const std::string recording = playRecorded(kCreationAndBank, store, clock, folder).recording;
  const std::size_t start = recording.rfind('\n', recording.find(" screen ")) + 1;
  std::size_t end = recording.find('\n', start) + 1;
  while (recording.compare(end, 4, "row ") == 0) end = recording.find('\n', end) + 1;
  const Checked checked = check(recording.substr(0, start) + recording.substr(end));
  EXPECT_EQ(checked.status, 1);
  EXPECT_NE(checked.out.find("the game showed its first screen where the recording has a key (line "),
            std::string::npos)
      << checked.out;
  EXPECT_NE(checked.out.find("the recording's first screen is missing"), std::string::npos) << checked.out;
}

// A file that is not a recording file: a folder is named as one; an endless
// file without a line end is refused once a line is longer than any the game
// writes, in bounded memory.
TEST_F(Check, AFolderOrAnEndlessFileIsRefused) {
  std::ostringstream out;
  std::ostringstream errors;
  EXPECT_EQ(checkRecordingFile(folder.path(), out, errors), 2);
  EXPECT_EQ(errors.str(), "mossglen: cannot read the recording " + folder.path().string() + ": Is a directory\n");
  std::ostringstream endlessErrors;
  EXPECT_EQ(checkRecordingFile("/dev/zero", out, endlessErrors), 2);
  EXPECT_EQ(endlessErrors.str(), "mossglen: /dev/zero: line 1 is longer than any line the game writes\n");
  EXPECT_EQ(out.str(), "");
}

// Fails each save of one file, as a full disk would.
class FailingStore final : public save::FileStore {
 public:
  explicit FailingStore(save::FileStore& store) : store_(store) {}
  std::optional<save::FileContents> read(const std::string& name) override { return store_.read(name); }
  void replace(const std::vector<save::FileWrite>& files) override {
    for (const save::FileWrite& file : files) {
      if (file.name == failing) throw save::FileSystemFailure("Cannot replace " + file.name + ": No space left on device", file.name);
      store_.replace({file});
    }
  }
  std::string failing;

 private:
  save::FileStore& store_;
};

TEST_F(Check, AFailedSaveAndAFileChangedFromOutsideReplayAsRecorded) {
  FailingStore failing(store);
  failing.failing = "statz.dat";
  const testing::PlayedGame played = playRecorded(kCreationAndBank, failing, clock, folder);
  EXPECT_EQ(played.status, 1);  // the error stop
  EXPECT_NE(played.recording.find("save-failed statz.dat \"Cannot replace statz.dat: No space left on device\""),
            std::string::npos)
      << played.recording;
  EXPECT_NE(played.recording.find("end 1\n"), std::string::npos);
  Checked checked = check(played.recording);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.errors;

  // A second start finds TIME.DAT changed by someone else since the first
  // recording: the header has it as it is now.
  save::MemoryStore second = newGameFiles();
  clock.set(4'600'000);
  playRecorded(kCreationAndBank, second, clock, folder);
  second.set("TIME.DAT", save::FileContents{"\"12-23-2026\"\r\n", false});
  const testing::PlayedGame again = playRecorded("  q", second, clock, folder);
  EXPECT_NE(again.recording.find("file TIME.DAT \"\\\"12-23-2026\\\"\\r\\n\""), std::string::npos);
  EXPECT_NE(again.recording.find("save TIME.DAT \"\\\"12-24-2026\\\"\\r\\n\""), std::string::npos)
      << again.recording;  // the new day
  checked = check(again.recording);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.errors;
}

// Changes PLAYER.DAT behind the game's back after its first read.
class MeddlingStore final : public save::FileStore {
 public:
  explicit MeddlingStore(save::MemoryStore& store) : store_(store) {}
  std::optional<save::FileContents> read(const std::string& name) override {
    auto contents = store_.read(name);
    if (name == "PLAYER.DAT" && contents && ++reads_ == 1) {
      store_.set(name, save::FileContents{edited(contents->bytes, "", "\"Bob\"", "\"Eve\""), false});
    }
    return contents;
  }
  void replace(const std::vector<save::FileWrite>& files) override { store_.replace(files); }

 private:
  save::MemoryStore& store_;
  int reads_ = 0;
};

TEST_F(Check, AFileChangedDuringTheGameIsRecordedWhereTheGameReadsIt) {
  playRecorded(kCreationAndBank, store, clock, folder);
  MeddlingStore meddling(store);
  clock.set(5'000'000);
  clock.setDate("12-25-2026");  // a new day: the rollover reads PLAYER.DAT, then the weather screen again
  const testing::PlayedGame played = playRecorded("  q", meddling, clock, folder);
  EXPECT_NE(played.recording.find(" file PLAYER.DAT \"\\\"Eve\\\""), std::string::npos) << played.recording;
  const Checked checked = check(played.recording);
  EXPECT_EQ(checked.status, 0) << checked.out << checked.errors;
}

}  // namespace
}  // namespace replay
