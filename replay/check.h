// The check mode: replays a recording with no terminal and compares every
// save and every screen with the recorded ones.
//
// Offered to: --check and the golden replays of the tests. Returns 0 when
// everything matches (a line on `out` says how much was compared), 1 at the
// first difference (the report on `out`), 2 when the recording cannot be
// read, is cut short or comes from another version (the reason on
// `errors`).
#pragma once

#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>

namespace replay {

// The recording is read as it is replayed, a piece at a time, so memory
// does not grow with its length; a cut found on the way is reported as one.
int checkRecording(std::string_view text, const std::string& name, std::ostream& out, std::ostream& errors);
int checkRecordingFile(const std::filesystem::path& file, std::ostream& out, std::ostream& errors);

}  // namespace replay
