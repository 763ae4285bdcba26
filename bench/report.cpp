/*
 * Prints benchmark figures as aligned lines and keeps score of their goals. add() prints each
 * figure and files its name under held_ or missed_, and summarise() reads those lists, so it
 * belongs after the last add(). The percentile and format helpers keep no state.
 */
#include "report.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace bench {

void Report::section(const std::string& title) { std::cout << "\n" << title << "\n" << std::flush; }

void Report::note(const std::string& text) { std::cout << "   " << text << "\n" << std::flush; }

void Report::add(const Figure& figure) {
  std::string verdict;
  // A goal without a holds value is printed but not counted.
  if (!figure.goal.empty()) {
    verdict = "goal " + figure.goal;
    if (!judgeGoals_) {
      verdict += ": not judged (short run)";
    } else if (figure.holds) {
      verdict += *figure.holds ? ": holds" : ": NOT MET";
      (*figure.holds ? held_ : missed_).push_back(figure.name);
    }
  }
  char line[512];
  // The widths are minimums: a longer name shifts the later columns, and the line is cut at 511
  // characters.
  std::snprintf(line, sizeof line, "   %-44s %-14s %-34s %s", figure.name.c_str(), figure.game.c_str(),
                figure.reference.empty() ? "" : ("| ref " + figure.reference).c_str(), verdict.c_str());
  std::string text = line;
  while (!text.empty() && text.back() == ' ') text.pop_back();
  std::cout << text << "\n" << std::flush;
}

int Report::summarise() {
  if (!judgeGoals_) {
    std::cout << "\nShort run: every benchmark ran; goals are judged only in a full run.\n";
    return 0;
  }
  std::cout << "\nGoals held: " << held_.size() << " of " << held_.size() + missed_.size() << "\n";
  for (const std::string& name : missed_) std::cout << "   not met: " << name << "\n";
  return static_cast<int>(missed_.size());
}

double percentile(std::vector<double> values, double p) {
  // values is a copy, so sorting leaves the caller's order alone.
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const auto rank = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(values.size())));
  // Ranks count from 1: for 10 values, p = 50 gives rank 5, index 4. The clamp keeps the index
  // inside the vector.
  return values[std::clamp<std::size_t>(rank, 1, values.size()) - 1];
}

std::string format(double value, int decimals, const std::string& unit) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f %s", decimals, value, unit.c_str());
  return text;
}

}  // namespace bench
