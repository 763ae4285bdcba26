// A recording read from its file a piece at a time, so that reading one
// takes memory bounded by its longest line, not by its length.
//
// Offered to: the check mode, the replay and the watch, which all read a
// recording this way and so name its faults alike: a cut ("cut short at line
// N"), a folder in its place, a line longer than the game ever writes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "replay/recording_format.h"

namespace replay {

// Longer than any line the game writes (a file of the header at the largest
// size the game reads, every byte escaped as \xHH); a longer line is refused
// rather than held.
inline constexpr std::size_t kLongestLine = 4 * save::kLargestFile + 4096;

class RecordingStream {
 public:
  // Opens the file; nothing with `why` set ("No such file or directory",
  // "Is a directory") when it cannot be read.
  static std::optional<RecordingStream> open(const std::filesystem::path& file, std::string& why);
  // A recording held in memory, read the same way.
  static RecordingStream ofText(std::string text);

  RecordingStream(RecordingStream&& other) noexcept;
  RecordingStream& operator=(RecordingStream&&) = delete;
  RecordingStream(const RecordingStream&) = delete;
  RecordingStream& operator=(const RecordingStream&) = delete;
  ~RecordingStream();

  // Reads what the file holds now and feeds every whole line to `reader`;
  // false when no line came (the end of the file, for now). Throws
  // Unreadable for a damaged line, a line too long, or a read error.
  bool readMore(RecordingReader& reader);

  // Reads until `reader` has the whole header; throws Unreadable when the
  // file ends first ("the recording is empty", "... cut short in its
  // header").
  void readHeader(RecordingReader& reader);

  // True while a game that writes the file holds its lock on it.
  bool writerAlive() const;

 private:
  RecordingStream(int fd, std::string text);
  int fd_ = -1;
  std::string partial_;       // the bytes of a line not yet whole
  std::size_t searched_ = 0;  // bytes of partial_ known to hold no newline
};

// The message every mode gives for a recording that stops before the game's
// end, `lines` being the whole lines it holds.
std::string cutShortMessage(const std::string& shownName, int lines);

}  // namespace replay
