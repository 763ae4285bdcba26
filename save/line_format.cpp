#include "save/line_format.h"

#include <cmath>
#include <limits>

#include "console/common/entry_rules.h"
#include "console/common/number_format.h"

namespace save {

namespace {

template <typename T>
T writable(T value, T largest) {
  if (std::isnan(value)) return T{0};
  if (std::fabs(value) > largest) return std::copysign(largest, value);
  return value;
}

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

void LineWriter::separate() {
  if (lineStarted_) bytes_ += ',';
  lineStarted_ = true;
}

LineWriter& LineWriter::text(std::string_view value) {
  separate();
  bytes_ += '"';
  bytes_ += value;
  bytes_ += '"';
  return *this;
}

LineWriter& LineWriter::number(double value) {
  separate();
  bytes_ += console::fileNumber(writable(value, kLargestNumber));
  return *this;
}

LineWriter& LineWriter::number(float value) {
  separate();
  // Seven digits of the largest float round down (3.402823E+38), so it reads back.
  bytes_ += console::fileNumber(writable(value, std::numeric_limits<float>::max()));
  return *this;
}

LineWriter& LineWriter::endLine() {
  bytes_ += "\r\n";
  lineStarted_ = false;
  return *this;
}

std::optional<std::string_view> ItemReader::rawItem(bool* quoted) {
  if (problem_) return std::nullopt;
  while (at_ < bytes_.size() && (isBlank(bytes_[at_]) || isLineBreak(bytes_[at_]))) ++at_;
  if (at_ >= bytes_.size()) {
    problem_ = cut_ ? ReadProblem::TooLong : ReadProblem::PastEnd;
    return std::nullopt;
  }

  std::string_view item;
  *quoted = bytes_[at_] == '"';
  if (*quoted) {
    const auto start = at_ + 1;
    auto end = bytes_.find_first_of("\"\r\n", start);
    if (end == std::string_view::npos) end = bytes_.size();
    item = bytes_.substr(start, end - start);
    at_ = end;
    if (at_ < bytes_.size() && bytes_[at_] == '"') ++at_;
    while (at_ < bytes_.size() && bytes_[at_] != ',' && !isLineBreak(bytes_[at_])) ++at_;
  } else {
    const auto start = at_;
    while (at_ < bytes_.size() && bytes_[at_] != ',' && !isLineBreak(bytes_[at_])) ++at_;
    item = bytes_.substr(start, at_ - start);
  }

  // One separator ends the item: a comma, or a line end (CR LF, CR or LF).
  if (at_ < bytes_.size()) {
    if (bytes_[at_] == ',') {
      ++at_;
    } else if (bytes_[at_] == '\r') {
      ++at_;
      if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    } else {
      ++at_;
    }
  }
  return item;
}

std::optional<std::string> ItemReader::text() {
  bool quoted = false;
  const auto item = rawItem(&quoted);
  if (!item) return std::nullopt;
  if (quoted) return std::string(item->substr(0, kLongestText));
  std::string value;
  for (const char c : *item) {
    if (value.size() == kLongestText) break;
    if (c != '"') value += c;
  }
  while (!value.empty() && isBlank(value.back())) value.pop_back();
  return value;
}

std::optional<double> ItemReader::number() {
  bool quoted = false;
  const auto item = rawItem(&quoted);
  if (!item) return std::nullopt;
  if (quoted) {
    problem_ = ReadProblem::NotANumber;
    return std::nullopt;
  }
  std::string_view body = *item;
  while (!body.empty() && isBlank(body.back())) body.remove_suffix(1);
  const auto entry = console::parseNumberEntry(body);
  if (entry.outcome == console::NumberEntry::Outcome::Refused) {
    problem_ = ReadProblem::NotANumber;
    return std::nullopt;
  }
  if (entry.outcome == console::NumberEntry::Outcome::Overflow) {
    problem_ = ReadProblem::TooLarge;
    return std::nullopt;
  }
  return entry.value;
}

std::optional<float> ItemReader::single() {
  const auto value = number();
  if (!value) return std::nullopt;
  if (std::fabs(*value) > static_cast<double>(std::numeric_limits<float>::max())) {
    problem_ = ReadProblem::TooLarge;
    return std::nullopt;
  }
  // Seven digits do not always tell a single from its neighbours: 1E+28 is
  // nearest to the single 9.9999994E+27, which is written 9.999999E+27. Of
  // the nearest single and its two neighbours, the first that is written as
  // the number read is taken, so that a number once written reads back to a
  // single that is written the same way again.
  const float nearest = static_cast<float>(*value);
  const float infinity = std::numeric_limits<float>::infinity();
  for (const float candidate : {nearest, std::nextafter(nearest, infinity), std::nextafter(nearest, -infinity)}) {
    if (!std::isfinite(candidate)) continue;
    const auto written = console::parseNumberEntry(console::fileNumber(candidate));
    if (written.value == *value) return candidate;
  }
  return nearest;
}

}  // namespace save
