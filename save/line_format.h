// The line format shared by the four save files.
//
// Offered to: the save files. Items are separated by one comma; a text is
// written inside double quotes exactly as held; a number in the file form of
// the console number format; each line ends with CR LF. Reading takes items in
// order across line ends, skipping blanks before an item.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace save {

class LineWriter {
 public:
  LineWriter& text(std::string_view value);
  LineWriter& number(double value);
  LineWriter& number(float value);
  LineWriter& endLine();
  const std::string& bytes() const { return bytes_; }

 private:
  void separate();
  std::string bytes_;
  bool lineStarted_ = false;
};

// Why an item could not be read.
enum class ReadProblem { PastEnd, NotANumber, TooLarge };

class ItemReader {
 public:
  explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}

  // Each returns the item or, when it cannot be read, sets problem() and
  // returns nothing; later reads then also return nothing.
  std::optional<std::string> text();
  std::optional<double> number();
  std::optional<float> single();

  std::optional<ReadProblem> problem() const { return problem_; }

 private:
  std::optional<std::string_view> rawItem(bool* quoted);
  std::string_view bytes_;
  std::size_t at_ = 0;
  std::optional<ReadProblem> problem_;
};

}  // namespace save
