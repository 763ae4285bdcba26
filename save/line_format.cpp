#include "save/line_format.h"

#include <cmath>
#include <limits>

#include "console/entry_rules.h"
#include "console/number_format.h"

namespace save {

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
  bytes_ += console::fileNumber(value);
  return *this;
}

LineWriter& LineWriter::number(float value) {
  separate();
  bytes_ += console::fileNumber(value);
  return *this;
}

LineWriter& LineWriter::endLine() {
  bytes_ += "\r\n";
  lineStarted_ = false;
  return *this;
}

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\r' || c == '\n'; }
}  // namespace

std::optional<std::string_view> ItemReader::rawItem(bool* quoted) {
  if (problem_) return std::nullopt;
  // Blanks and empty lines before an item are skipped.
  while (at_ < bytes_.size() && (isBlank(bytes_[at_]) || isLineBreak(bytes_[at_]))) ++at_;
  if (at_ >= bytes_.size()) {
    problem_ = ReadProblem::PastEnd;
    return std::nullopt;
  }

  std::string_view item;
  *quoted = bytes_[at_] == '"';
  if (*quoted) {
    const auto closing = bytes_.find('"', at_ + 1);
    const auto end = closing == std::string_view::npos ? bytes_.size() : closing;
    item = bytes_.substr(at_ + 1, end - at_ - 1);
    at_ = closing == std::string_view::npos ? bytes_.size() : closing + 1;
    // Whatever stands between the closing quote and the next separator is
    // not part of the item.
    while (at_ < bytes_.size() && bytes_[at_] != ',' && !isLineBreak(bytes_[at_])) ++at_;
  } else {
    const auto start = at_;
    while (at_ < bytes_.size() && bytes_[at_] != ',' && !isLineBreak(bytes_[at_])) ++at_;
    item = bytes_.substr(start, at_ - start);
    while (!item.empty() && isBlank(item.back())) item.remove_suffix(1);
  }

  // One separator ends the item: a comma, or a line end (CR LF, CR or LF).
  if (at_ < bytes_.size()) {
    if (bytes_[at_] == ',') {
      ++at_;
    } else if (bytes_[at_] == '\r') {
      ++at_;
      if (at_ < bytes_.size() && bytes_[at_] == '\n') ++at_;
    } else if (bytes_[at_] == '\n') {
      ++at_;
    }
  }
  return item;
}

std::optional<std::string> ItemReader::text() {
  bool quoted = false;
  const auto item = rawItem(&quoted);
  if (!item) return std::nullopt;
  return std::string(*item);
}

std::optional<double> ItemReader::number() {
  bool quoted = false;
  const auto item = rawItem(&quoted);
  if (!item) return std::nullopt;
  if (quoted) {
    problem_ = ReadProblem::NotANumber;
    return std::nullopt;
  }
  const auto entry = console::parseNumberEntry(*item);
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
  return static_cast<float>(*value);
}

}  // namespace save
