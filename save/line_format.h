// The line format shared by the four save files.
//
// Offered to: the save files. Items are separated by one comma; a text is
// written inside double quotes exactly as held; a number in the file form of
// the console number format; each line ends with CR LF. Reading takes items in
// order across line ends, skipping blanks before an item.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace save {

// The largest magnitude a double field is written with. The largest double
// itself would be written rounded up to 1.79769313486232D+308, which no
// double can hold, so the file could not be read back; this is the largest
// 15-digit value below it.
inline constexpr double kLargestNumber = 1.79769313486231e308;

// The longest text an item is read as. The game writes far shorter texts (a
// name of at most 16 characters, equipment names, " YES!", a date); a file
// edited by hand may hold more, which is cut here so that screens and later
// saves stay of a sane size. 255 is the longest line the keyboard entry takes.
inline constexpr std::size_t kLongestText = 255;

class LineWriter {
 public:
  LineWriter& text(std::string_view value);
  // A value that is not finite is never written: NaN is written as 0, and a
  // value beyond the largest one the field can be read back with (infinity
  // included) as that largest value with its sign.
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
enum class ReadProblem {
  PastEnd,     // the bytes ended before the item
  NotANumber,  // a number item holds something else
  TooLarge,    // a number too large for its field
  TooLong,     // the bytes ended before the item, but they were cut from a longer file
};

// Reads the items of a file one after the other.
//
// - Blanks (space, tab) and line ends before an item are skipped; a comma or
//   a line end (CR LF, CR or LF) ends an item.
// - A text item that begins with a double quote runs to the next double quote
//   or, when its line holds none, to the line end (so a text never holds a
//   line end), and is taken without the quotes. Whatever stands between the
//   closing quote and the next comma or line end is skipped.
// - An unquoted text item (never written by the game) is taken as it stands
//   up to the comma or line end, blanks at its end removed and any double
//   quote in it dropped, since the file form cannot hold one inside a text.
// - Every text is cut to kLongestText characters; any other byte (NUL,
//   control characters, 8-bit characters) is kept as it is.
// - A number item holds one number in any form the writer produces, E and D
//   exponents included, with an optional sign, or nothing at all (an empty
//   item reads as 0). Anything else (letters, NaN, Infinity, a quoted text,
//   hexadecimal, binary garbage) is NotANumber; a number beyond the range of
//   its field (1E+400 for any field, 1E+39 for a single) is TooLarge. A
//   number below the smallest the field holds reads as 0 or the nearest
//   value the field holds. A single is read as the nearest single, or as a
//   neighbour of it when only that one is written back as the same number.
class ItemReader {
 public:
  // `cut`: the bytes are only the beginning of a longer file.
  explicit ItemReader(std::string_view bytes, bool cut = false) : bytes_(bytes), cut_(cut) {}

  // Each returns the item or, when it cannot be read, sets problem() and
  // returns nothing; later reads then also return nothing.
  std::optional<std::string> text();
  std::optional<double> number();
  std::optional<float> single();

  std::optional<ReadProblem> problem() const { return problem_; }

 private:
  std::optional<std::string_view> rawItem(bool* quoted);
  std::string_view bytes_;
  bool cut_;
  std::size_t at_ = 0;
  std::optional<ReadProblem> problem_;
};

}  // namespace save
