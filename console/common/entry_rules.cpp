/*
 * Turns a typed line into a text or a number by scanning it once from the left, with no state kept
 * between calls. Text is cut out of the line as it stands, while a number is first checked
 * character by character and rebuilt in a spelling strtod accepts.
 */
#include "console/common/entry_rules.h"

#include <cmath>
#include <cstdlib>

namespace console {

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isExponentLetter(char c) { return c == 'E' || c == 'e' || c == 'D' || c == 'd'; }
}  // namespace

std::optional<std::string> parseTextEntry(std::string_view line) {
  std::size_t at = 0;
  while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
  line.remove_prefix(at);

  if (!line.empty() && line.front() == '"') {
    const auto closing = line.find('"', 1);
    // Without a closing quote the text runs to the end of the line, and its trailing blanks are
    // kept.
    if (closing == std::string_view::npos) return std::string(line.substr(1));
    const auto rest = line.substr(closing + 1);
    if (rest.find_first_not_of(' ') != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(1, closing - 1));
  }

  if (line.find(',') != std::string_view::npos) return std::nullopt;
  const auto last = line.find_last_not_of(' ');
  // An empty or all-blank line is accepted as an empty text, which differs from the refusal above.
  return std::string(last == std::string_view::npos ? std::string_view{} : line.substr(0, last + 1));
}

NumberEntry parseNumberEntry(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  // Only spaces count as blanks here; a tab anywhere in the line leads to a refusal.
  if (first == std::string_view::npos) return {NumberEntry::Outcome::Accepted, 0.0};
  const auto last = line.find_last_not_of(' ');
  const std::string_view body = line.substr(first, last - first + 1);

  // Check the shape before converting, so that strtod's own extensions
  // (hexadecimal, "inf", "nan") are never accepted.
  std::size_t at = 0;
  if (at < body.size() && (body[at] == '+' || body[at] == '-')) ++at;
  // Digits on both sides of the point are counted together, so "5." and ".5" pass while "." and
  // "-" are refused.
  std::size_t mantissaDigits = 0;
  while (at < body.size() && isDigit(body[at])) ++at, ++mantissaDigits;
  if (at < body.size() && body[at] == '.') {
    ++at;
    while (at < body.size() && isDigit(body[at])) ++at, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return {};
  std::string number(body.substr(0, at));
  if (at < body.size() && isExponentLetter(body[at])) {
    // strtod does not know the letter D, so each exponent letter becomes e: "1.5D+3" is converted
    // as "1.5e+3".
    number += 'e';
    ++at;
    if (at < body.size() && (body[at] == '+' || body[at] == '-')) number += body[at++];
    std::size_t exponentDigits = 0;
    while (at < body.size() && isDigit(body[at])) number += body[at++], ++exponentDigits;
    if (exponentDigits == 0) return {};
  }
  if (at != body.size()) return {};

  const double value = std::strtod(number.c_str(), nullptr);
  // Only infinity is an overflow; a value too small for a double is accepted as what strtod
  // returns, zero or close to it.
  if (std::isinf(value)) return {NumberEntry::Outcome::Overflow, 0.0};
  return {NumberEntry::Outcome::Accepted, value};
}

}  // namespace console
