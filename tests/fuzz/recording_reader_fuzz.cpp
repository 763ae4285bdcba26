// Feeds arbitrary bytes to the reader of recordings, then replays whatever
// reads in check mode. Reading must either give a recording or fail with
// Unreadable; what it gives must write back to lines that read the same;
// and the replay must end in a match, a difference or a refusal, never a
// crash, whatever the keys, clock values and files are.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "replay/check.h"
#include "replay/recording_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  replay::Recording recording;
  try {
    recording = replay::readRecording(text);
  } catch (const replay::Unreadable&) {
    return 0;
  }
  std::string written = replay::headerLines(recording.header);
  for (const replay::Event& event : recording.events) written += replay::eventLines(event);
  const replay::Recording again = replay::readRecording(written);
  std::string rewritten = replay::headerLines(again.header);
  for (const replay::Event& event : again.events) rewritten += replay::eventLines(event);
  if (rewritten != written || again.complete != recording.complete) std::abort();

  std::ostringstream out;
  std::ostringstream errors;
  const int status = replay::checkRecording(text, "fuzz.rec", out, errors);
  if (status < 0 || status > 2) std::abort();
  return 0;
}
