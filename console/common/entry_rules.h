// The rules by which a typed line becomes a text or a number.
//
// Offered to: the console's line entry, and the fuzz targets and tests that
// check the rules on their own. Pure functions of the typed line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace console {

// Blanks and tabs before the text are dropped. A text that begins with a
// double quote runs to the next double quote (taken without the quotes);
// otherwise it runs to the end of the line, trailing blanks removed. Refused
// (nothing) when anything but blanks follows the closing quote, or when an
// unquoted text holds a comma.
std::optional<std::string> parseTextEntry(std::string_view line);

struct NumberEntry {
  enum class Outcome { Accepted, Refused, Overflow };
  Outcome outcome = Outcome::Refused;
  double value = 0.0;
};

// One number with optional blanks around it: an optional sign, digits with an
// optional decimal point, an optional exponent (E or D, either case, with an
// optional sign). An empty or all-blank line gives 0. A value too large for a
// double is an overflow.
NumberEntry parseNumberEntry(std::string_view line);

}  // namespace console
