// The recording of a game: a text file, one event a line, that a person can
// read and a diff can show.
//
// Offered to: the recorder (which writes it while a game is played) and the
// player (which replays, checks or watches it). The file is
//
//   mossglen-recording 1                  the format's version
//   game 1.0.0                            the game's version
//   terminal 80x25                        the player's window, columns x rows
//   file PLAYER.DAT absent                the four files as the game started:
//   file statz.dat absent                 absent, unreadable "why", or their
//   file PSAV.DAT "0\r\n"                 bytes (cut "..." when longer than a
//   file TIME.DAT "\"01-01-1980\"\r\n"    file is read)
//
// then the events, each starting with its time since the start in
// milliseconds:
//
//   0 date "12-24-2026"                   the date the game asked for
//   3 clock 2712345                       a time of day it asked for
//   5 screen 2                            the screen shown changed in 2 rows:
//   row 1 " Town Square" 12x14/1 68x7/0   its text (trailing blanks dropped)
//   row 2 "-=-=" 4x2/0 76x7/0             and runs of count x foreground/background
//   1520 key "f"                          a key as the game read it
//   3530 no-key                           a timed wait ran out without a key
//   4000 save PLAYER.DAT "..." statz.dat "..."   a save, the files in its order
//   4000 save-failed PLAYER.DAT "why"     the save before failed so
//   4100 file PLAYER.DAT "..."            a file read back otherwise than saved
//   9000 closed                           the keys ended (hang-up, signal)
//   9000 end 0                            the game ended with this status
//
// Texts are in double quotes; a quote, a backslash and every byte outside
// the printable ASCII range are written as \" \\ \r \n \t or \xHH.
#pragma once

#include <array>
#include <deque>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "console/model/keys.h"
#include "console/model/screen.h"
#include "save/file_io.h"
#include "save/file_store.h"
#include "save/game_files.h"

namespace replay {

inline constexpr int kFormatVersion = 1;
inline constexpr const char* kMagic = "mossglen-recording";

// The version of the game this program is; a recording made by another
// version is refused.
std::string gameVersion();

// The four game files, in the order the header lists them: save/'s order.
inline constexpr const auto& kGameFiles = save::kGameFileNames;

// A file as the game found it.
struct FileState {
  enum class Kind { Absent, Present, Unreadable };
  Kind kind = Kind::Absent;
  save::FileContents contents;  // Present
  std::string failure;          // Unreadable: the failure's message
  bool operator==(const FileState& other) const {
    return kind == other.kind && contents.bytes == other.contents.bytes && contents.cut == other.contents.cut &&
           failure == other.failure;
  }
};

struct Header {
  int formatVersion = kFormatVersion;
  std::string gameVersion;
  int terminalColumns = console::kColumns;
  int terminalRows = console::kRows;
  std::map<std::string, FileState> files;
};

using RowCells = std::array<console::Cell, console::kColumns>;

struct ScreenRow {
  int row = 1;
  RowCells cells{};
};

struct Event {
  enum class Kind { Screen, Key, NoKey, Closed, Clock, Date, Save, SaveFailed, File, End };
  Kind kind = Kind::End;
  long long milliseconds = 0;
  int line = 0;                        // where it starts in the recording
  std::vector<ScreenRow> rows;         // Screen
  console::KeyText key;                // Key
  int hundredths = 0;                  // Clock
  std::string text;                    // Date; SaveFailed: the message
  std::vector<save::FileWrite> files;  // Save
  std::string name;                    // SaveFailed, File
  FileState file;                      // File
  int status = 0;                      // End
};

// A recording that cannot be read: damaged, cut short, not a recording, or
// made by another version. `what()` says which, for a person.
class Unreadable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The lines of the header, and of one event (a screen event is one line and
// a line per row), each ending in '\n'.
std::string headerLines(const Header& header);
std::string eventLines(const Event& event);

// A text in double quotes with its escapes, as the lines hold it.
std::string quotedText(std::string_view text);
// What a person reads for a key: its quoted text.
std::string keyName(const console::KeyText& key);

// Reads a recording line by line (without its '\n'), as the whole file or
// as it is being written. Throws Unreadable, naming the line, for a line
// that is not what the format allows where it stands.
class RecordingReader {
 public:
  void feedLine(std::string_view line);

  bool headerRead() const { return headerLine_ > kGameFiles.size() + 2; }
  const Header& header() const { return header_; }
  // The events read and not yet taken, oldest first.
  std::deque<Event>& events() { return events_; }
  // True once the end event was read (it may not be taken yet).
  bool ended() const { return ended_; }
  int lines() const { return line_; }

 private:
  void readHeaderLine(std::string_view line);
  void readEventLine(std::string_view line);
  void readRow(std::string_view line);

  Header header_;
  std::size_t headerLine_ = 0;
  int line_ = 0;
  long long lastMilliseconds_ = 0;
  bool ended_ = false;
  Event screen_;        // the screen event whose rows are being read
  int rowsLeft_ = 0;
  std::deque<Event> events_;
};

// A whole recording read at once.
struct Recording {
  Header header;
  std::deque<Event> events;
  bool complete = false;  // it ends with the game's end
  int lines = 0;
};

// Reads the text of a recording: throws Unreadable when a line is damaged or
// the last line is not whole. A recording cut at a line's end reads with
// `complete` false.
Recording readRecording(std::string_view text);

}  // namespace replay
