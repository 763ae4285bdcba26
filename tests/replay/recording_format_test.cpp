// The recording's lines: every text and event reads back as written, and a
// recording that is damaged, cut short or from another version is refused
// with a message that says so.
#include "replay/recording_format.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace replay {
namespace {

// Files as the game found them, built field by field (g++ 12 warns wrongly
// of an uninitialized string when a brace list leaves one empty at -O3).
FileState present(std::string bytes, bool cut = false) {
  FileState state;
  state.kind = FileState::Kind::Present;
  state.contents.bytes = std::move(bytes);
  state.contents.cut = cut;
  return state;
}

FileState unreadable(std::string failure) {
  FileState state;
  state.kind = FileState::Kind::Unreadable;
  state.failure = std::move(failure);
  return state;
}

std::string header() {
  Header h;
  h.gameVersion = gameVersion();
  h.files["PSAV.DAT"] = present("0\r\n");
  h.files["TIME.DAT"] = present("\"01-01-1980\"\r\n");
  h.files["statz.dat"] = unreadable("Cannot read statz.dat: Is a directory");
  return headerLines(h);
}

TEST(RecordingFormat, TheHeaderNamesTheVersionsTheTerminalAndTheFourFiles) {
  EXPECT_EQ(header(), "mossglen-recording 1\n"
                      "game " + gameVersion() + "\n"
                      "terminal 80x25\n"
                      "file PLAYER.DAT absent\n"
                      "file statz.dat unreadable \"Cannot read statz.dat: Is a directory\"\n"
                      "file PSAV.DAT \"0\\r\\n\"\n"
                      "file TIME.DAT \"\\\"01-01-1980\\\"\\r\\n\"\n");
  const Recording read = readRecording(header());
  EXPECT_FALSE(read.complete);
  EXPECT_EQ(read.header.files.at("PLAYER.DAT").kind, FileState::Kind::Absent);
  EXPECT_EQ(read.header.files.at("statz.dat").failure, "Cannot read statz.dat: Is a directory");
  EXPECT_EQ(read.header.files.at("TIME.DAT").contents.bytes, "\"01-01-1980\"\r\n");
}

TEST(RecordingFormat, EveryByteOfATextReadsBack) {
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  Event save;
  save.kind = Event::Kind::Save;
  save.files = {{"PLAYER.DAT", all}, {"statz.dat", ""}};
  const Recording read = readRecording(header() + eventLines(save));
  ASSERT_EQ(read.events.size(), 1U);
  EXPECT_EQ(read.events[0].files[0].bytes, all);
  EXPECT_EQ(read.events[0].files[1].name, "statz.dat");
  // Only printable ASCII stands as itself.
  for (const char c : eventLines(save)) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F));
}

TEST(RecordingFormat, EachKindOfEventReadsBackAsWritten) {
  std::vector<Event> events(10);
  events[0].kind = Event::Kind::Date;
  events[0].text = "12-24-2026";
  events[1].kind = Event::Kind::Clock;
  events[1].hundredths = 8639999;
  events[2].kind = Event::Kind::Screen;
  events[2].rows.resize(2);
  events[2].rows[0].row = 3;
  events[2].rows[0].cells[0] = console::Cell{0xB0, 14, 1};
  events[2].rows[1].row = 25;
  events[2].rows[1].cells[79] = console::Cell{'"', 15, 4};
  events[3].kind = Event::Kind::Key;
  events[3].key = console::extendedKey(0x48);
  events[4].kind = Event::Kind::NoKey;
  events[5].kind = Event::Kind::Save;
  events[5].files = {{"PLAYER.DAT", "\"Bob\",1\r\n"}};
  events[6].kind = Event::Kind::SaveFailed;
  events[6].name = "PLAYER.DAT";
  events[6].text = "Cannot replace PLAYER.DAT: No space left on device";
  events[7].kind = Event::Kind::File;
  events[7].name = "TIME.DAT";
  events[7].file = present("\"x\"", true);
  events[8].kind = Event::Kind::Closed;
  events[9].kind = Event::Kind::End;
  events[9].status = 130;
  std::string lines;
  for (std::size_t i = 0; i < events.size(); ++i) {
    events[i].milliseconds = static_cast<long long>(i * 250);
    lines += eventLines(events[i]);
  }
  const Recording read = readRecording(header() + lines);
  EXPECT_TRUE(read.complete);
  ASSERT_EQ(read.events.size(), events.size());
  std::string again;
  for (const Event& event : read.events) again += eventLines(event);
  EXPECT_EQ(again, lines);
  EXPECT_EQ(read.events[2].rows[0].cells[0], (console::Cell{0xB0, 14, 1}));
  EXPECT_EQ(read.events[2].line, 10);  // after the header's seven lines, the date and the clock
}

TEST(RecordingFormat, AScreenRowIsItsTextAndItsColourRuns) {
  Event screen;
  screen.kind = Event::Kind::Screen;
  screen.milliseconds = 5;
  ScreenRow row;
  row.row = 1;
  for (int i = 0; i < 12; ++i) row.cells[static_cast<std::size_t>(i)] =
        console::Cell{static_cast<unsigned char>("Town Square "[i]), 14, 1};
  screen.rows.push_back(row);
  EXPECT_EQ(eventLines(screen), "5 screen 1\nrow 1 \"Town Square\" 12xe/1 68x7/0\n");
}

struct DamagedCase {
  const char* what;
  std::string text;
  const char* message;
};

TEST(RecordingFormat, ADamagedRecordingIsRefusedWithItsReason) {
  const std::string h = header();
  const std::vector<DamagedCase> cases = {
      {"empty", "", "the recording is empty"},
      {"not a recording", "PK\x03\x04 binary\n", "this is not a recording of the game"},
      {"another format", "mossglen-recording 2\n", "format version 2; this game reads version 1"},
      {"another game", "mossglen-recording 1\ngame 0.9.0\n", "made by mossglen 0.9.0; this is mossglen"},
      {"cut in the header", h.substr(0, h.size() - 20), "not whole"},
      {"header without its files", "mossglen-recording 1\ngame " + gameVersion() + "\nterminal 80x25\n",
       "cut short in its header"},
      {"a last line not whole", h + "10 key \"f\"", "line 8 is not whole"},
      {"an unknown event", h + "10 jump 3\n", "line 8 is damaged: \"jump\" is not an event"},
      {"time going back", h + "10 no-key\n9 no-key\n", "line 9 is damaged: its time is earlier"},
      {"a key of three bytes", h + "10 key \"abc\"\n", "line 8 is damaged: a key is one character"},
      {"an empty key", h + "10 key \"\"\n", "a key is one character"},
      {"a clock past midnight", h + "10 clock 8640000\n", "the time of day is not a number from 0 to 8639999"},
      {"a save of another file", h + "10 save ../etc/passwd \"x\"\n", "is not one of the game's files"},
      {"a save without bytes", h + "10 save PLAYER.DAT\n", "a text in double quotes is missing"},
      {"an open quote", h + "10 date \"12-24\n", "a text has no closing quote"},
      {"a bad escape", h + "10 date \"\\q\"\n", "unknown escape"},
      {"a short hex escape", h + "10 date \"\\x4\"\n", "two hex digits"},
      {"too many rows", h + "10 screen 26\n", "the count of rows is not a number from 1 to 25"},
      {"a missing row", h + "10 screen 2\nrow 1 \"\" 80x7/0\n10 no-key\n", "line 10 is damaged: a row of the screen is missing"},
      {"rows out of order", h + "10 screen 2\nrow 3 \"\" 80x7/0\nrow 2 \"\" 80x7/0\n", "the rows are not in order"},
      {"colours short of 80", h + "10 screen 1\nrow 1 \"a\" 79x7/0\n", "fewer than 80 columns"},
      {"colours past 80", h + "10 screen 1\nrow 1 \"a\" 80x7/0 1x7/0\n", "more than 80 columns"},
      {"a colour not hex", h + "10 screen 1\nrow 1 \"a\" 80xg/0\n", "count x foreground/background"},
      {"a line after the end", h + "10 end 0\n11 no-key\n", "a line follows the game's end"},
      {"an extra item", h + "10 no-key now\n", "it goes on after its last item"},
      {"two blanks", h + "10  no-key\n", "two blanks in a row"},
      {"a status past 255", h + "10 end 256\n", "the exit status is not a number from 0 to 255"},
  };
  for (const DamagedCase& c : cases) {
    try {
      readRecording(c.text);
      ADD_FAILURE() << c.what << ": read without complaint";
    } catch (const Unreadable& unreadable) {
      EXPECT_NE(std::string(unreadable.what()).find(c.message), std::string::npos)
          << c.what << ": " << unreadable.what();
    }
  }
}

}  // namespace
}  // namespace replay
