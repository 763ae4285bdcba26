/*
 * Builds the notice in one pass: clamps the window size, fills in the numbers, wraps greedily at
 * spaces and drops the lines that do not fit.
 */
#include "console/terminal/size_message.h"

#include <algorithm>
#include <utility>

#include "console/model/screen.h"

namespace console {

namespace {

// The limit must be at least 1: with 0 the cutting loop would never shorten a word.
std::vector<std::string> wrapWords(const std::string& text, std::size_t limit) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(start, end - start);
    start = end + 1;
    while (word.size() > limit) {  // a word longer than the window is cut
      // The line so far goes out first to keep the words in order; the rest of the cut word, never
      // empty, is then placed like any other.
      if (!line.empty()) lines.push_back(std::move(line));
      line.clear();
      lines.push_back(word.substr(0, limit));
      word.erase(0, limit);
    }
    // The 1 is the joining space: at limit 10, "The game" (8) plus 1 plus "needs" (5) makes 14, so
    // "needs" starts a new line.
    if (!line.empty() && line.size() + 1 + word.size() > limit) {
      lines.push_back(std::move(line));
      line.clear();
    }
    if (!line.empty()) line += ' ';
    line += word;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

}  // namespace

std::vector<std::string> sizeMessage(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  const std::string text = "The game needs a window of at least " + std::to_string(kColumns) + " columns and " +
                           std::to_string(kRows) + " rows; this one has " + std::to_string(columns) +
                           " columns and " + std::to_string(rows) +
                           " rows. Please make the window larger: the game goes on where it was as soon as it fits.";
  std::vector<std::string> lines = wrapWords(text, static_cast<std::size_t>(columns));
  // Guarded because resizing a shorter message would add empty lines.
  if (lines.size() > static_cast<std::size_t>(rows)) lines.resize(static_cast<std::size_t>(rows));
  return lines;
}

}  // namespace console
