// Feeds arbitrary typed lines to the text and number rules of the line entry.
// A number that is accepted must be finite and must read back to itself from
// the form the game prints it in; an accepted text never holds a comma unless
// the line was quoted.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/common/entry_rules.h"
#include "console/common/number_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);

  const auto text = console::parseTextEntry(line);
  if (text) {
    const auto first = line.find_first_not_of(" \t");
    const bool quoted = first != std::string_view::npos && line[first] == '"';
    if (!quoted && text->find(',') != std::string::npos) std::abort();
    if (text->size() > line.size()) std::abort();
  }

  const auto number = console::parseNumberEntry(line);
  if (number.outcome == console::NumberEntry::Outcome::Accepted) {
    if (!std::isfinite(number.value)) std::abort();
    // What the screen shows of the value is itself a valid entry.
    const auto shown = console::parseNumberEntry(console::screenNumber(number.value));
    if (shown.outcome != console::NumberEntry::Outcome::Accepted) std::abort();
    if (console::fileNumber(shown.value) != console::fileNumber(number.value)) std::abort();
  }
  return 0;
}
