/*
 * Does the real work of the game's device, clock and file store and turns the outcomes into events
 * for the Recorder. The device and the store write less than they see: they keep the screen last
 * recorded and the file states the recording already implies, and write what differs from them. A
 * value is returned, or an exception thrown on, after its event has been written.
 */
#include "replay/recorded_inputs.h"

#include "save/file_io.h"

namespace replay {

std::vector<ScreenRow> changedRows(const console::Screen& before, const console::Screen& now) {
  std::vector<ScreenRow> rows;
  for (int row = 1; row <= console::kRows; ++row) {
    if (now.sameRow(before, row)) continue;
    ScreenRow changed;
    changed.row = row;
    for (int column = 1; column <= console::kColumns; ++column) {
      // Rows and columns count from 1, the array of cells from 0: column 80 lands in cells[79].
      changed.cells[static_cast<std::size_t>(column - 1)] = now.at(row, column);
    }
    rows.push_back(changed);
  }
  return rows;
}

void RecordingDevice::mirror(const console::Screen& screen, console::CursorState cursor) {
  device_.mirror(screen, cursor);
  Event event;
  event.kind = Event::Kind::Screen;
  event.rows = changedRows(shown_, screen);
  // A call that moves only the cursor leaves no event; the reader refuses a screen of 0 rows.
  if (event.rows.empty()) return;
  shown_ = screen;
  recorder_.write(std::move(event));
}

std::optional<console::KeyText> RecordingDevice::readKey(std::optional<std::chrono::milliseconds> timeout) {
  Event event;
  std::optional<console::KeyText> key;
  try {
    key = device_.readKey(timeout);
  } catch (...) {
    // Whatever the device throws is recorded as the end of the keys.
    event.kind = Event::Kind::Closed;
    recorder_.write(std::move(event));
    throw;
  }
  if (key) {
    event.kind = Event::Kind::Key;
    event.key = *key;
  } else {
    event.kind = Event::Kind::NoKey;
  }
  recorder_.write(std::move(event));
  return key;
}

int RecordingClock::hundredthsSinceMidnight() {
  Event event;
  event.kind = Event::Kind::Clock;
  event.hundredths = clock_.hundredthsSinceMidnight();
  const int hundredths = event.hundredths;
  recorder_.write(std::move(event));
  return hundredths;
}

std::string RecordingClock::dateText() {
  Event event;
  event.kind = Event::Kind::Date;
  event.text = clock_.dateText();
  // Copied before the event is moved into the recorder, which leaves event.text unspecified.
  std::string date = event.text;
  recorder_.write(std::move(event));
  return date;
}

std::optional<save::FileContents> RecordingStore::read(const std::string& name) {
  FileState now = readState(store_, name);
  // erase runs on each read, so the first read after a failed save is recorded even when it
  // matches known_; later ones are recorded when they differ from it.
  if (unknown_.erase(name) > 0 || !(now == known_[name])) {
    Event event;
    event.kind = Event::Kind::File;
    event.name = name;
    event.file = now;
    recorder_.write(std::move(event));
    known_[name] = now;
  }
  if (now.kind == FileState::Kind::Unreadable) throw save::FileSystemFailure(now.failure, name);
  if (now.kind == FileState::Kind::Absent) return std::nullopt;
  return now.contents;
}

void RecordingStore::replace(const std::vector<save::FileWrite>& files) {
  // The save is written before the store is touched. If the store then fails, a SaveFailed event
  // follows it, so a recording holds the two in that order.
  Event event;
  event.kind = Event::Kind::Save;
  event.files = files;
  recorder_.write(std::move(event));
  try {
    store_.replace(files);
  } catch (const save::FileSystemFailure& failure) {
    const std::string failed = failure.file().empty() ? files.front().name : failure.file();
    Event failedEvent;
    failedEvent.kind = Event::Kind::SaveFailed;
    failedEvent.name = failed;
    failedEvent.text = failure.what();
    recorder_.write(std::move(failedEvent));
    // A save fails as one unit, but what a later read finds is the store's
    // to say (a save that counted may be completed only at the next start).
    for (const save::FileWrite& file : files) unknown_.insert(file.name);
    throw;
  }
  // The recording is not flushed here: a save waits for one flush, the
  // game's own, and each line is one write, which a kill leaves whole.
  for (const save::FileWrite& file : files) known_[file.name] = FileState{FileState::Kind::Present, {file.bytes, false}, {}};
}

}  // namespace replay
