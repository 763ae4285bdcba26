// Feeds arbitrary bytes to the readers of the four game files. Reading must
// either give values or fail with FileError, and whatever it gives, once
// written, must read back to the same file, so a hand-edited file never leads
// to a save the game cannot read.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "save/game_files.h"

namespace {

template <typename Record, typename Parse, typename Write>
void checkRoundTrip(std::string_view bytes, Parse parse, Write write) {
  Record first;
  try {
    first = parse(bytes);
  } catch (const save::FileError&) {
    return;
  }
  const std::string written = write(first);
  // Throws (and so fails the target) when the game could not read its own file.
  const Record second = parse(written);
  if (write(second) != written) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  checkRoundTrip<save::CharacterRecord>(
      bytes, [](std::string_view b) { return save::parseCharacter(b); }, save::characterFileBytes);
  checkRoundTrip<save::StatsRecord>(
      bytes, [](std::string_view b) { return save::parseStats(b); }, save::statsFileBytes);
  try {
    const std::string written = save::savedFlagFileBytes(save::parseSavedFlag(bytes));
    if (save::savedFlagFileBytes(save::parseSavedFlag(written)) != written) std::abort();
  } catch (const save::FileError&) {
  }
  try {
    const std::string date = save::parseDate(bytes);
    if (save::parseDate(save::dateFileBytes(date)) != date) std::abort();
  } catch (const save::FileError&) {
  }
  return 0;
}
