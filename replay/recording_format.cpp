/*
 * Turns a header and events into the lines of a recording, and reads such lines back with strict
 * checks. Going out, headerLines and eventLines build whole lines, with each text escaped by
 * quotedText. Coming in, feedLine takes one line at a time and hands it to the header, the rows of
 * an open screen or the events, each of which takes it apart with Words. A fault is thrown as
 * BadLine and leaves feedLine as Unreadable with the line's number. Writer and reader must change
 * together, since the reader accepts one order of items.
 */
#include "replay/recording_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace replay {

#ifndef MOSSGLEN_VERSION
#error "MOSSGLEN_VERSION names the game's version"
#endif

std::string gameVersion() { return MOSSGLEN_VERSION; }

namespace {

// A line that is not what the format allows; the reader adds where it is.
struct BadLine {
  std::string why;
};

constexpr long long kLongestTime = 1'000'000'000'000LL;  // about 31 years, in milliseconds
constexpr std::size_t kLongestDate = 64;
constexpr int kLargestStatus = 255;
// The last hundredth of a day, 23:59:59.99: 24 x 60 x 60 x 100 - 1.
constexpr int kLastHundredth = 8'639'999;

const char* const kHex = "0123456789abcdef";

// Gives -1 for what is no hex digit, so callers test for a negative value. Capitals are read too,
// though the writer uses small letters.
int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool isGameFile(std::string_view name) {
  return std::find(kGameFiles.begin(), kGameFiles.end(), name) != kGameFiles.end();
}

// The words of one line, taken from the left: plain words end at a blank,
// texts are quoted.
class Words {
 public:
  // Only a view is kept: the line must outlive this object and the words taken from it.
  explicit Words(std::string_view line) : rest_(line) {}

  bool done() const { return rest_.empty(); }

  std::string_view word() {
    if (rest_.empty()) throw BadLine{"it ends too soon"};
    // The last word of a line has no blank after it; min then turns npos into the length of the
    // rest.
    const std::size_t end = std::min(rest_.find(' '), rest_.size());
    const std::string_view taken = rest_.substr(0, end);
    // advance has already taken the one blank that parts two items, so a word that is empty here
    // means another blank follows it.
    if (taken.empty()) throw BadLine{"two blanks in a row"};
    advance(end);
    return taken;
  }

  long long number(long long least, long long most, const char* what) {
    const std::string_view digits = word();
    long long value = 0;
    const auto [end, problem] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole word must be digits, with a minus at most: "12a" stops before its end, and a value
    // too large for long long sets problem. Both are refused like a value out of range.
    if (problem != std::errc() || end != digits.data() + digits.size() || value < least || value > most) {
      throw BadLine{std::string(what) + " is not a number from " + std::to_string(least) + " to " +
                    std::to_string(most)};
    }
    return value;
  }

  std::string text() {
    if (rest_.empty() || rest_.front() != '"') throw BadLine{"a text in double quotes is missing"};
    std::string value;
    // Starts behind the opening quote and stops on the closing one. For "a\"b" that is index 5, so
    // advance(6) drops the text with both its quotes, and the value is a"b.
    std::size_t i = 1;
    for (;; ++i) {
      if (i >= rest_.size()) throw BadLine{"a text has no closing quote"};
      const char c = rest_[i];
      if (c == '"') break;
      if (c != '\\') {
        value += c;
        continue;
      }
      // Steps onto the escaped character here, so that an escaped quote is not taken for the
      // closing one.
      if (++i >= rest_.size()) throw BadLine{"a text ends in a backslash"};
      switch (rest_[i]) {
        case '"': value += '"'; break;
        case '\\': value += '\\'; break;
        case 'r': value += '\r'; break;
        case 'n': value += '\n'; break;
        case 't': value += '\t'; break;
        case 'x': {
          // A digit beyond the end of the line counts as -1 instead of being read. For \x4a the
          // digits are 4 and 10, giving 4 x 16 + 10 = 74, the letter J; the loop's own step then
          // passes the second digit.
          const int high = i + 1 < rest_.size() ? hexValue(rest_[i + 1]) : -1;
          const int low = i + 2 < rest_.size() ? hexValue(rest_[i + 2]) : -1;
          if (high < 0 || low < 0) throw BadLine{"\\x is not followed by two hex digits"};
          value += static_cast<char>(high * 16 + low);
          i += 2;
          break;
        }
        default: throw BadLine{"a text holds an unknown escape"};
      }
    }
    advance(i + 1);
    return value;
  }

  void end() const {
    if (!rest_.empty()) throw BadLine{"it goes on after its last item"};
  }

 private:
  // Drops an item and the single blank behind it. After each item the rest is therefore either
  // empty or begins with the next item, which done, end and word rely on; a blank at the end of
  // the line is refused here.
  void advance(std::size_t end) {
    rest_.remove_prefix(end);
    if (!rest_.empty()) {
      if (rest_.front() != ' ') throw BadLine{"items are not parted by a blank"};
      rest_.remove_prefix(1);
      if (rest_.empty()) throw BadLine{"it ends in a blank"};
    }
  }

  std::string_view rest_;
};

std::string gameFileName(Words& words) {
  const std::string name(words.word());
  if (!isGameFile(name)) throw BadLine{"\"" + name + "\" is not one of the game's files"};
  return name;
}

std::string fileStateText(const FileState& state) {
  switch (state.kind) {
    case FileState::Kind::Absent: return "absent";
    case FileState::Kind::Unreadable: return "unreadable " + quotedText(state.failure);
    // The word cut stands before the quote and outside the text, so file bytes that happen to
    // begin with "cut " cannot be mistaken for it.
    case FileState::Kind::Present: return (state.contents.cut ? "cut " : "") + quotedText(state.contents.bytes);
  }
  return "absent";
}

// The runs of a row's colours: "12x14/1 68x7/0" (hex digits for the colours).
void readRuns(Words& words, RowCells& cells) {
  std::size_t column = 0;
  while (!words.done()) {
    const std::string_view run = words.word();
    const std::size_t times = run.find('x');
    const std::size_t slash = run.find('/');
    // Each colour is exactly one hex digit. In "12xe/1" the x is at 2, the slash at 4 and the
    // length 6; a colour of two digits would move the slash and be refused.
    if (times == std::string_view::npos || slash != times + 2 || run.size() != slash + 2) {
      throw BadLine{"a colour run is not count x foreground/background"};
    }
    unsigned count = 0;
    const auto [end, problem] = std::from_chars(run.data(), run.data() + times, count);
    const int foreground = hexValue(run[times + 1]);
    const int background = hexValue(run[slash + 1]);
    if (problem != std::errc() || end != run.data() + times || count == 0 || foreground < 0 || background < 0) {
      throw BadLine{"a colour run is not count x foreground/background"};
    }
    // Checked before the cells are filled, so that a large count cannot write past the row. The
    // runs must add up to the full row: 12 and 68 make 80.
    if (column + count > cells.size()) throw BadLine{"the colour runs cover more than 80 columns"};
    for (unsigned i = 0; i < count; ++i, ++column) {
      cells[column].foreground = static_cast<std::uint8_t>(foreground);
      cells[column].background = static_cast<std::uint8_t>(background);
    }
  }
  if (column != cells.size()) throw BadLine{"the colour runs cover fewer than 80 columns"};
}

std::string rowLine(const ScreenRow& row) {
  std::string text;
  for (const console::Cell& cell : row.cells) text += static_cast<char>(cell.character);
  // Blanks at the end are not written. For a row of blanks alone, find_last_not_of gives npos, and
  // npos + 1 wraps to 0, so the whole text goes.
  text.erase(text.find_last_not_of(' ') + 1);
  std::string line = "row " + std::to_string(row.row) + " " + quotedText(text);
  for (std::size_t i = 0; i < row.cells.size();) {
    // Finds the end of the run that starts at i: j stops at the first cell with another colour
    // pair, or at the row's end. A row in colours 7 on 0 throughout becomes the single run 80x7/0.
    std::size_t j = i;
    while (j < row.cells.size() && row.cells[j].foreground == row.cells[i].foreground &&
           row.cells[j].background == row.cells[i].background) {
      ++j;
    }
    // The mask keeps the index within the 16 digits of kHex.
    line += ' ' + std::to_string(j - i) + 'x' + kHex[row.cells[i].foreground & 15] + '/' +
            kHex[row.cells[i].background & 15];
    i = j;
  }
  return line + '\n';
}

}  // namespace

std::string quotedText(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    // A plain char may be negative, which would spoil the range test and the index into kHex. As
    // unsigned, byte 0xE9 gives the digits 14 and 9 and is written \xe9. No line feed is left bare
    // in a text, so a reader can split the recording at line feeds.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\r': out += "\\r"; break;
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte >= 0x20 && byte < 0x7F) {
          out += c;
        } else {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 15];
        }
    }
  }
  return out + '"';
}

// A key of character 0 and a scan code shows both: 0 and H give "\x00H".
std::string keyName(const console::KeyText& key) { return quotedText(key); }

std::string headerLines(const Header& header) {
  std::string lines = std::string(kMagic) + " " + std::to_string(header.formatVersion) + "\n";
  lines += "game " + header.gameVersion + "\n";
  lines += "terminal " + std::to_string(header.terminalColumns) + "x" + std::to_string(header.terminalRows) + "\n";
  // Written in the order of kGameFiles, which is the order readHeaderLine expects. A file without
  // an entry in the header is written as a default FileState.
  for (const char* name : kGameFiles) {
    const auto found = header.files.find(name);
    lines += std::string("file ") + name + " " + fileStateText(found == header.files.end() ? FileState{} : found->second) +
             "\n";
  }
  return lines;
}

std::string eventLines(const Event& event) {
  std::string line = std::to_string(event.milliseconds) + " ";
  switch (event.kind) {
    case Event::Kind::Screen: {
      // The count tells the reader how many row lines belong to this event. Those lines end in
      // their own line feeds, so this case returns before the one added below.
      line += "screen " + std::to_string(event.rows.size()) + "\n";
      for (const ScreenRow& row : event.rows) line += rowLine(row);
      return line;
    }
    case Event::Kind::Key: line += "key " + quotedText(event.key); break;
    case Event::Kind::NoKey: line += "no-key"; break;
    case Event::Kind::Closed: line += "closed"; break;
    case Event::Kind::Clock: line += "clock " + std::to_string(event.hundredths); break;
    case Event::Kind::Date: line += "date " + quotedText(event.text); break;
    case Event::Kind::Save:
      line += "save";
      // All files of a save share one line, so a recording cut short holds a save entirely or not
      // at all.
      for (const save::FileWrite& file : event.files) line += " " + file.name + " " + quotedText(file.bytes);
      break;
    case Event::Kind::SaveFailed: line += "save-failed " + event.name + " " + quotedText(event.text); break;
    case Event::Kind::File: line += "file " + event.name + " " + fileStateText(event.file); break;
    case Event::Kind::End: line += "end " + std::to_string(event.status); break;
  }
  return line + '\n';
}

void RecordingReader::feedLine(std::string_view line) {
  // Counted before any check, so messages number the lines from 1.
  ++line_;
  // No line the game writes holds a carriage return (a text escapes it as
  // \r): one at the end is a line ending changed after the recording.
  if (!line.empty() && line.back() == '\r') {
    throw Unreadable("line " + std::to_string(line_) +
                     " ends in CR LF: the recording's lines end in LF alone (it was copied as text, perhaps)");
  }
  try {
    // The order of these tests matters: the header comes first, and while a screen is owed rows no
    // line is taken for an event. An Unreadable thrown further down passes the catch below and
    // keeps its own wording.
    if (ended_) throw BadLine{"a line follows the game's end"};
    if (!headerRead()) {
      readHeaderLine(line);
    } else if (rowsLeft_ > 0) {
      readRow(line);
    } else {
      readEventLine(line);
    }
  } catch (const BadLine& bad) {
    throw Unreadable("line " + std::to_string(line_) + " is damaged: " + bad.why);
  }
}

namespace {

// A file's state after its name: absent, unreadable "why", cut "bytes" or
// "bytes".
FileState fileStateAfterName(Words& words, std::string_view rest) {
  FileState state;
  // rest must start at the very place words has reached. It serves to look at the next character
  // without taking it, since a quote calls for text() and anything else for word().
  if (!rest.empty() && rest.front() == '"') {
    state.kind = FileState::Kind::Present;
    state.contents.bytes = words.text();
  } else {
    const std::string_view kind = words.word();
    if (kind == "absent") {
      state.kind = FileState::Kind::Absent;
    } else if (kind == "unreadable") {
      state.kind = FileState::Kind::Unreadable;
      state.failure = words.text();
    } else if (kind == "cut") {
      state.kind = FileState::Kind::Present;
      state.contents.cut = true;
      state.contents.bytes = words.text();
    } else {
      throw BadLine{"a file is not absent, unreadable, cut or its bytes"};
    }
  }
  if (state.contents.bytes.size() > save::kLargestFile) throw BadLine{"a file is longer than the game reads"};
  words.end();
  return state;
}

// What follows "file NAME " on the line.
std::string_view afterName(std::string_view line, std::size_t words) {
  // Each round drops one word and its blank: two for "file NAME " in the header, three for an
  // event, which has its time in front. If the line ends first, the result is empty, and the
  // caller's next word() reports that the line ends too soon.
  for (std::size_t i = 0; i < words; ++i) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return {};
    line.remove_prefix(blank + 1);
  }
  return line;
}

}  // namespace

void RecordingReader::readHeaderLine(std::string_view line) {
  Words words(line);
  // The switch sees the index from before the step, while headerLine_ already counts this line.
  switch (headerLine_++) {
    case 0: {
      // Tested on the raw line, before it is split, so that a file of another kind is named as
      // such and not called a damaged recording.
      if (line.substr(0, std::string_view(kMagic).size() + 1) != std::string(kMagic) + " ") {
        throw Unreadable("this is not a recording of the game: it does not start with \"" + std::string(kMagic) +
                         "\"");
      }
      words.word();
      const std::string_view version = words.word();
      // Compared as text, so "01" does not pass for 1. The message repeats at most 20 characters
      // of what the line held.
      if (version != std::to_string(kFormatVersion)) {
        throw Unreadable("the recording is in format version " + std::string(version).substr(0, 20) +
                         "; this game reads version " + std::to_string(kFormatVersion));
      }
      words.end();
      return;
    }
    case 1: {
      if (words.word() != "game") throw BadLine{"the game's version is missing"};
      const std::string version(words.word());
      words.end();
      // The version must match exactly, and this is settled before the files and events are read.
      if (version != gameVersion()) {
        throw Unreadable("the recording was made by mossglen " + version.substr(0, 40) + "; this is mossglen " +
                         gameVersion() + ": record the game again with this version");
      }
      header_.gameVersion = version;
      return;
    }
    case 2: {
      if (words.word() != "terminal") throw BadLine{"the terminal's size is missing"};
      const std::string_view size = words.word();
      words.end();
      const std::size_t times = size.find('x');
      int columns = 0;
      int rows = 0;
      const auto first = std::from_chars(size.data(), size.data() + std::min(times, size.size()), columns);
      // In "80x25" the first number must stop at the x and the second at the end of the line. A
      // number too large for int leaves its variable at 0, which the test for less than 1 refuses.
      if (times == std::string_view::npos || first.ptr != size.data() + times ||
          std::from_chars(size.data() + times + 1, size.data() + size.size(), rows).ptr != size.data() + size.size() ||
          columns < 1 || rows < 1 || columns > 10000 || rows > 10000) {
        throw BadLine{"the terminal's size is not columns x rows"};
      }
      header_.terminalColumns = columns;
      header_.terminalRows = rows;
      return;
    }
    default: {
      // The first file is the fourth header line; headerLine_ is 4 by then, so it takes
      // kGameFiles[0].
      const char* expected = kGameFiles[headerLine_ - 4];
      if (words.word() != "file" || words.word() != expected) {
        throw BadLine{std::string("the start of ") + expected + " is missing"};
      }
      header_.files[expected] = fileStateAfterName(words, afterName(line, 2));
      return;
    }
  }
}

void RecordingReader::readEventLine(std::string_view line) {
  Words words(line);
  Event event;
  event.line = line_;
  event.milliseconds = words.number(0, kLongestTime, "the time");
  // Equal times are allowed, since several events can fall within one millisecond.
  if (event.milliseconds < lastMilliseconds_) throw BadLine{"its time is earlier than the line before"};
  lastMilliseconds_ = event.milliseconds;
  const std::string_view kind = words.word();
  if (kind == "screen") {
    event.kind = Event::Kind::Screen;
    // From here feedLine sends the following lines to readRow until this count is used up. The
    // event waits in screen_ and is not yet in events_.
    rowsLeft_ = static_cast<int>(words.number(1, console::kRows, "the count of rows"));
    words.end();
    screen_ = std::move(event);
    return;
  }
  if (kind == "key") {
    event.kind = Event::Kind::Key;
    event.key = words.text();
    // Two characters are accepted only when the first is character 0; a character 0 alone counts
    // as one character.
    if (event.key.empty() || event.key.size() > 2 || (event.key.size() == 2 && event.key[0] != '\0')) {
      throw BadLine{"a key is one character, or character 0 and a scan code"};
    }
  } else if (kind == "no-key") {
    event.kind = Event::Kind::NoKey;
  } else if (kind == "closed") {
    event.kind = Event::Kind::Closed;
  } else if (kind == "clock") {
    event.kind = Event::Kind::Clock;
    event.hundredths = static_cast<int>(words.number(0, kLastHundredth, "the time of day"));
  } else if (kind == "date") {
    event.kind = Event::Kind::Date;
    event.text = words.text();
    if (event.text.size() > kLongestDate) throw BadLine{"the date is too long"};
  } else if (kind == "save") {
    event.kind = Event::Kind::Save;
    // At least one file is needed: after a bare "save", the first round finds no name and throws.
    do {
      save::FileWrite file;
      file.name = gameFileName(words);
      file.bytes = words.text();
      if (file.bytes.size() > save::kLargestFile) throw BadLine{"a saved file is longer than the game reads"};
      event.files.push_back(std::move(file));
    } while (!words.done());
  } else if (kind == "save-failed") {
    event.kind = Event::Kind::SaveFailed;
    event.name = gameFileName(words);
    event.text = words.text();
  } else if (kind == "file") {
    event.kind = Event::Kind::File;
    event.name = gameFileName(words);
    event.file = fileStateAfterName(words, afterName(line, 3));
  } else if (kind == "end") {
    event.kind = Event::Kind::End;
    event.status = static_cast<int>(words.number(0, kLargestStatus, "the exit status"));
    ended_ = true;
  } else {
    throw BadLine{"\"" + std::string(kind).substr(0, 20) + "\" is not an event"};
  }
  // Refuses anything left on the line, so an event is queued only once its whole line has been
  // understood.
  words.end();
  events_.push_back(std::move(event));
}

void RecordingReader::readRow(std::string_view line) {
  Words words(line);
  if (words.word() != "row") throw BadLine{"a row of the screen is missing"};
  ScreenRow row;
  row.row = static_cast<int>(words.number(1, console::kRows, "the row"));
  // Row numbers must rise, which also refuses the same row twice.
  if (!screen_.rows.empty() && row.row <= screen_.rows.back().row) throw BadLine{"the rows are not in order"};
  const std::string text = words.text();
  if (text.size() > row.cells.size()) throw BadLine{"a row holds more than 80 characters"};
  // Cells beyond the text keep the character a new ScreenRow gives them; this is how the blanks
  // that rowLine drops come back.
  for (std::size_t i = 0; i < text.size(); ++i) row.cells[i].character = static_cast<unsigned char>(text[i]);
  readRuns(words, row.cells);
  screen_.rows.push_back(row);
  // The screen joins the events with its last row, so whoever takes events while a recording is
  // still growing gets no half screen.
  if (--rowsLeft_ == 0) events_.push_back(std::move(screen_));
}

Recording readRecording(std::string_view text) {
  RecordingReader reader;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    // A last line without its line feed is refused even if its words look complete: "end 1" could
    // be the start of a longer number.
    if (end == std::string_view::npos) {
      throw Unreadable("the recording is cut short: its line " + std::to_string(reader.lines() + 1) +
                       " is not whole");
    }
    reader.feedLine(text.substr(0, end));
    text.remove_prefix(end + 1);
  }
  if (!reader.headerRead()) {
    throw Unreadable(reader.lines() == 0 ? "the recording is empty" : "the recording is cut short in its header");
  }
  Recording recording;
  recording.header = reader.header();
  // Moves the events out of the reader, which is not used for reading again.
  recording.events = std::move(reader.events());
  // A recording without an end line is still returned, with complete false. If it stops among the
  // rows of a screen, that screen is not among its events.
  recording.complete = reader.ended();
  recording.lines = reader.lines();
  return recording;
}

}  // namespace replay
