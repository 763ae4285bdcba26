/*
 * Runs the real game against a recording instead of a terminal, a clock and a folder. The game's
 * calls reach the Device, Clock and Store inside Inputs, which share one queue of events and take
 * from its front, so the order of the calls is checked as well as their content. Keys, times and
 * file contents flow from the recording to the game; screens and saves flow back and are compared.
 * The first mismatch throws Difference, and a queue that runs dry where an event is needed throws
 * RecordingCut. A viewer or a pace has to be set before play().
 */
#include "replay/player.h"

#include <cstdio>
#include <memory>

#include "game/dispatcher.h"
#include "save/file_io.h"

namespace replay {

namespace {

// How many of the latest keys are kept for a report.
constexpr std::size_t kKeysShown = 15;

std::string eventName(Event::Kind kind) {
  switch (kind) {
    case Event::Kind::Screen: return "a new screen";
    case Event::Kind::Key: return "a key";
    case Event::Kind::NoKey: return "a timed wait running out";
    case Event::Kind::Closed: return "the end of the keys";
    case Event::Kind::Clock: return "a time of day";
    case Event::Kind::Date: return "the date";
    case Event::Kind::Save: return "a save";
    case Event::Kind::SaveFailed: return "a failed save";
    case Event::Kind::File: return "a file changed from outside";
    case Event::Kind::End: return "the game's end";
  }
  return "an event";
}

// Whole seconds and a three-digit rest: 61005 gives "61.005 s".
std::string seconds(long long milliseconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%lld.%03lld s", milliseconds / 1000, milliseconds % 1000);
  return text;
}

std::string rowText(const console::Screen& screen, int row) {
  std::string text = screen.rowText(row);
  // Drops trailing blanks. In a row of blanks find_last_not_of gives npos, and adding 1 wraps it
  // to 0, so the whole text is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return quotedText(text);
}

std::string rowColours(const console::Screen& screen, int row, bool foreground) {
  const char* hex = "0123456789abcdef";
  std::string text;
  for (int column = 1; column <= console::kColumns; ++column) {
    const console::Cell& cell = screen.at(row, column);
    // One hex digit for each column, so a digit's place in the string is the column. The mask
    // keeps the index inside the 16 digits.
    text += hex[(foreground ? cell.foreground : cell.background) & 15];
  }
  return text;
}

// Splits the bytes into lines that keep their newline, so a missing newline at the end of a file
// shows up as a difference. "a\nb" gives "a\n" and "b"; empty bytes give no lines.
std::vector<std::string> fileLines(const std::string& bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    if (end == std::string::npos) end = bytes.size() - 1;
    lines.push_back(bytes.substr(start, end + 1 - start));
    start = end + 1;
  }
  return lines;
}

std::string fileDifference(const std::string& name, const std::string& recorded, const std::string& replayed) {
  const std::vector<std::string> a = fileLines(recorded);
  const std::vector<std::string> b = fileLines(replayed);
  std::string report;
  // Lines are paired by position, so one inserted line can make those after it differ too. The
  // shorter file is filled up with "(no line)".
  for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
    const std::string left = i < a.size() ? quotedText(a[i]) : "(no line)";
    const std::string right = i < b.size() ? quotedText(b[i]) : "(no line)";
    if (left == right) continue;
    report += "  " + name + " line " + std::to_string(i + 1) + ": recorded " + left + ", replayed " + right + "\n";
  }
  return report;
}

std::string fileNames(const std::vector<save::FileWrite>& files) {
  std::string names;
  for (const save::FileWrite& file : files) names += (names.empty() ? "" : ", ") + file.name;
  return names;
}

}  // namespace

std::string screenDifference(const console::Screen& recorded, const console::Screen& replayed) {
  std::string report;
  for (int row = 1; row <= console::kRows; ++row) {
    const std::string number = std::to_string(row);
    // Sets the second line under the first: "  row 5 " is 8 characters wide, which is the one
    // digit plus 7.
    const std::string pad(number.size() + 7, ' ');
    if (recorded.rowText(row) != replayed.rowText(row)) {
      report += "  row " + number + " recorded " + rowText(recorded, row) + "\n";
      report += pad + "replayed " + rowText(replayed, row) + "\n";
      // Where the text differs the colours are not compared; a row with equal text can give two
      // reports, one for foreground and one for background.
      continue;
    }
    for (const bool foreground : {true, false}) {
      const std::string a = rowColours(recorded, row, foreground);
      const std::string b = rowColours(replayed, row, foreground);
      if (a == b) continue;
      report += "  row " + number + " " + rowText(recorded, row) + " in other " +
                (foreground ? "foreground" : "background") + " colours:\n";
      report += pad + "recorded " + a + "\n" + pad + "replayed " + b + "\n";
    }
  }
  return report;
}

// The recorded inputs, taken in order, and what the game did with them.
struct Player::Inputs {
  // The device, clock and store get a reference to this object while it is still being built;
  // their constructors just keep it. The queue stays the caller's and must outlive the player,
  // while the files are a copy that saves may change.
  Inputs(const Header& header, std::deque<Event>& events, std::function<bool()> more)
      : events_(events), more_(std::move(more)), files_(header.files), device_(*this), clock_(*this), store_(*this) {}

  // The next event, or nothing when the recording ends here.
  const Event* peek() {
    // A loop, because a successful call for more may still have added no event. The pointer
    // returned is good until that event is taken.
    while (events_.empty()) {
      if (!more_ || !more_()) return nullptr;
    }
    return &events_.front();
  }

  // Takes the next event if it is of a kind the caller can use. Another kind is a difference, and
  // no event at all is a cut recording; the two must stay apart because they are reported
  // differently.
  Event take(std::initializer_list<Event::Kind> kinds, const std::string& asking) {
    const Event* next = peek();
    if (next == nullptr) throw RecordingCut{};
    bool wanted = false;
    for (const Event::Kind kind : kinds) wanted = wanted || next->kind == kind;
    if (!wanted) {
      differ("the game " + asking + " where the recording has " + eventName(next->kind) + " (line " +
             std::to_string(next->line) + ", " + seconds(next->milliseconds) + " in)\n");
    }
    // Moved out before the pop, which leaves next pointing at nothing. The line and time noted
    // here are what where() reports afterwards.
    Event event = std::move(events_.front());
    events_.pop_front();
    lastLine_ = event.line;
    lastTime_ = event.milliseconds;
    return event;
  }

  // Ends the replay by throwing, so callers need no return after it. After 40 keys the report
  // lists the last 15 of 40.
  [[noreturn]] void differ(const std::string& what) const {
    std::string report = "The replay differs from the recording: ";
    report += what;
    if (keyCount_ == 0) {
      report += "No key came before it.\n";
      throw Difference{report};
    }
    report += "The keys before it (the last ";
    report += std::to_string(lastKeys_.size());
    report += " of ";
    report += std::to_string(keyCount_);
    report += "):";
    for (const console::KeyText& key : lastKeys_) {
      report += ' ';
      report += keyName(key);
    }
    report += '\n';
    throw Difference{report};
  }

  // Tells of the event taken last, so it is meant for use after take(); the message inside take()
  // gives the line of the event still waiting.
  std::string where() const {
    return "(line " + std::to_string(lastLine_) + " of the recording, " + seconds(lastTime_) + " in, after key " +
           std::to_string(keyCount_) + ")";
  }

  // Checks the screens the game shows and gives it the recorded keys. Expected_ is built up from
  // the recorded rows and shown_ is what the game last drew.
  class Device final : public console::Device {
   public:
    explicit Device(Inputs& in) : in_(in) {}
    void mirror(const console::Screen& screen, console::CursorState cursor) override {
      // The viewer comes first, so a screen that turns out to differ has been passed on before the
      // throw.
      if (in_.viewer_) in_.viewer_->mirror(screen, cursor);
      const Event* next = in_.peek();
      // A recording that ends here was cut before the screen it would hold.
      if (next == nullptr) throw RecordingCut{};
      // Later on, a screen without an event of its own is accepted if it equals the expected one.
      // Before the first Screen event there is nothing recorded to compare with, so this gets its
      // own message.
      if (next->kind != Event::Kind::Screen && in_.screens_ == 0 && !(screen == expected_)) {
        in_.differ("the game showed its first screen where the recording has " + eventName(next->kind) + " (line " +
                   std::to_string(next->line) + ", " + seconds(next->milliseconds) +
                   " in): the recording's first screen is missing\n");
      }
      if (next->kind == Event::Kind::Screen) {
        const Event event = in_.take({Event::Kind::Screen}, "showed a screen");
        // An event's rows are laid over the expected screen, and rows it does not name stay as
        // earlier events left them. Columns count from 1 and cells from 0, so column 1 takes cell
        // 0.
        for (const ScreenRow& row : event.rows) {
          for (int column = 1; column <= console::kColumns; ++column) {
            expected_.at(row.row, column) = row.cells[static_cast<std::size_t>(column - 1)];
          }
        }
        ++in_.screens_;
      }
      shown_ = screen;
      if (!(screen == expected_)) {
        in_.differ("screen " + std::to_string(in_.screens_) + " " + in_.where() + " shows other rows:\n" +
                   screenDifference(expected_, screen));
      }
    }
    std::optional<console::KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) override {
      // The pace sees the event before it is taken, and so before the game gets the key. At the
      // end of the recording it is skipped, and take() below reports the cut.
      if (in_.pace_ != nullptr) {
        if (const Event* next = in_.peek()) in_.pace_->before(*next);
      }
      const Event event = in_.take({Event::Kind::Key, Event::Kind::NoKey, Event::Kind::Closed}, "waited for a key");
      if (event.kind == Event::Kind::Closed) {
        // Lets play() tell the recorded end of the keys from an InputClosed thrown by the viewer.
        in_.closed_ = true;
        throw console::InputClosed();
      }
      if (event.kind == Event::Kind::NoKey) {
        // A recorded wait that ran out can answer only a call with a time limit; a call without
        // one has no use for an empty answer.
        if (!timeout) in_.differ("the game waited for a key without a time limit where the recording's timed wait ran out " + in_.where() + "\n");
        return std::nullopt;
      }
      ++in_.keyCount_;
      in_.lastKeys_.push_back(event.key);
      // The list stays bounded while keyCount_ goes on counting.
      if (in_.lastKeys_.size() > kKeysShown) in_.lastKeys_.pop_front();
      return event.key;
    }
    void bell() override {
      if (in_.viewer_) in_.viewer_->bell();
    }
    bool interactive() const override { return true; }

    console::Screen expected_;
    console::Screen shown_;

   private:
    Inputs& in_;
  };

  class Clock final : public console::Clock {
   public:
    explicit Clock(Inputs& in) : in_(in) {}
    int hundredthsSinceMidnight() override {
      return in_.take({Event::Kind::Clock}, "asked for the time of day").hundredths;
    }
    std::string dateText() override { return in_.take({Event::Kind::Date}, "asked for the date").text; }

   private:
    Inputs& in_;
  };

  // Keeps the files in memory: reads are answered from the map, and saves are compared and then
  // put into it. Nothing is written to the game folder here.
  class Store final : public save::FileStore {
   public:
    explicit Store(Inputs& in) : in_(in) {}
    std::optional<save::FileContents> read(const std::string& name) override {
      const Event* next = in_.peek();
      // A change from outside is taken only by a read of that same file. For another name the
      // event stays at the front, and the read is answered from what is already known.
      if (next != nullptr && next->kind == Event::Kind::File && next->name == name) {
        in_.files_[name] = in_.take({Event::Kind::File}, "read a file").file;
      }
      const FileState& state = in_.files_[name];
      if (state.kind == FileState::Kind::Unreadable) throw save::FileSystemFailure(state.failure, name);
      if (state.kind == FileState::Kind::Absent) return std::nullopt;
      return state.contents;
    }
    void replace(const std::vector<save::FileWrite>& files) override {
      const Event event = in_.take({Event::Kind::Save}, "saved " + fileNames(files));
      ++in_.saves_;
      std::string report;
      // The names are compared first, order included, because the loop below pairs the files by
      // position.
      if (fileNames(event.files) != fileNames(files)) {
        report = "  recorded " + fileNames(event.files) + ", replayed " + fileNames(files) + "\n";
      } else {
        for (std::size_t i = 0; i < files.size(); ++i) {
          report += fileDifference(files[i].name, event.files[i].bytes, files[i].bytes);
        }
      }
      if (!report.empty()) {
        in_.differ("save " + std::to_string(in_.saves_) + " " + in_.where() + " wrote other bytes:\n" + report);
      }
      // A failed save leaves the files as they were; a read after it finds
      // them as the recording says.
      if (const Event* next = in_.peek(); next != nullptr && next->kind == Event::Kind::SaveFailed) {
        // The peek has already shown the kind, so this take cannot differ. Throwing here leaves
        // the map untouched, as the update comes after it.
        const Event failed = in_.take({Event::Kind::SaveFailed}, "saved");
        throw save::FileSystemFailure(failed.text, failed.name);
      }
      // Later reads in the replay must find what the game has just saved.
      for (const save::FileWrite& file : files) {
        in_.files_[file.name] = FileState{FileState::Kind::Present, {file.bytes, false}, {}};
      }
    }

   private:
    Inputs& in_;
  };

  std::deque<Event>& events_;
  std::function<bool()> more_;
  std::map<std::string, FileState> files_;
  // The last keys, for a report; memory stays the same however long the
  // recording.
  std::deque<console::KeyText> lastKeys_;
  std::size_t keyCount_ = 0;
  int lastLine_ = 0;
  long long lastTime_ = 0;
  int screens_ = 0;
  int saves_ = 0;
  bool closed_ = false;
  console::Device* viewer_ = nullptr;
  Pace* pace_ = nullptr;
  Device device_;
  Clock clock_;
  Store store_;
};

Player::Player(const Header& header, std::deque<Event>& events, std::function<bool()> more)
    : inputs_(std::make_unique<Inputs>(header, events, std::move(more))) {}

Player::~Player() = default;

// Neither the viewer nor the pace is owned; both must live until play() has returned. A null
// pointer turns the viewer or the pace off.
void Player::setViewer(console::Device* viewer) { inputs_->viewer_ = viewer; }
void Player::setPace(Pace* pace) { inputs_->pace_ = pace; }

// Plays to the recorded end and returns the status recorded there. The End event is needed even
// when the game's own run matched, so a recording cut just before it is still found.
int Player::play() {
  Inputs& in = *inputs_;
  int status = 0;
  try {
    status = game::playGame(in.device_, in.clock_, in.store_).status;
  } catch (const console::InputClosed&) {
    if (!in.closed_) throw;  // the viewer's own terminal went away
  }
  const Event end = in.take({Event::Kind::End}, "ended (status " + std::to_string(status) + ")");
  // When the keys ended, the game was left by an exception and gave no status, so the 0 held here
  // is not compared.
  if (!in.closed_ && end.status != status) {
    in.differ("the game ended with status " + std::to_string(status) + " where the recorded one ended with " +
              std::to_string(end.status) + "\n");
  }
  if (!(in.device_.shown_ == in.device_.expected_)) {
    in.differ("the final screen shows other rows:\n" + screenDifference(in.device_.expected_, in.device_.shown_));
  }
  return end.status;
}

int Player::saves() const { return inputs_->saves_; }
int Player::screens() const { return inputs_->screens_; }
int Player::keys() const { return static_cast<int>(inputs_->keyCount_); }

}  // namespace replay
