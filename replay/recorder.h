// The recorder: writes the recording of a game while it is played.
//
// Offered to: main (which makes it for --record) and the recorded inputs
// (which hand it every key, clock value, screen and save). Each event goes
// to the file in one write as it happens, so a crash or a kill leaves every
// line before it whole. The file is flushed to the disk only at the end of
// the game, so that a save costs no second flush: a power cut may lose the
// lines the system had not yet written (on Linux, up to half a minute or
// so), never the game's files. A failure
// to write stops the recording and never the game: the game does the same
// with or without a recorder.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "replay/recording_format.h"
#include "save/file_store.h"

namespace replay {

class Recorder {
 public:
  // Creates `file` (never over an existing file) and writes the header: the
  // versions, the terminal's size and the four files as `store` holds them.
  // Throws std::system_error, with the system's error, when the file cannot
  // be made or its header cannot be written (the file is then removed). The
  // file stays locked while the recorder lives, which tells a watcher the
  // game goes on.
  static std::unique_ptr<Recorder> create(const std::filesystem::path& file, save::FileStore& store,
                                          int terminalColumns, int terminalRows);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // The files the header holds.
  const std::map<std::string, FileState>& startFiles() const { return startFiles_; }

  // Writes the event, stamped with the time since the start.
  void write(Event event);
  // Flushes what was written to disk.
  void flush();
  // The last words: the game's exit status, then the file is flushed.
  void end(int status);

  // From now on the recording stops, as after a failed write, before a
  // write would make the file longer than `bytes` (0: no limit). The lines
  // before stay whole.
  void limitSize(std::uintmax_t bytes) { sizeLimit_ = bytes; }

  // Empty while every write went through; else why the recording stopped.
  const std::string& failure() const { return failure_; }

 private:
  Recorder(int fd, std::map<std::string, FileState> files);
  void writeText(const std::string& text);

  int fd_;
  std::map<std::string, FileState> startFiles_;
  std::chrono::steady_clock::time_point start_;
  std::string failure_;
  int error_ = 0;  // the error number of the failure
  std::uintmax_t written_ = 0;
  std::uintmax_t sizeLimit_ = 0;
};

// A file as the store holds it now.
FileState readState(save::FileStore& store, const std::string& name);

// The terminal's size as standard output's terminal reports it (80 x 25 when
// it says nothing).
void terminalSize(int& columns, int& rows);

}  // namespace replay
