// The table run-benchmarks prints: one line per figure, the game's value
// beside the reference measured in the same run, the goal, and whether it
// holds. A short run prints the same lines but judges no goal.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Figure {
  std::string name;       // what is measured
  std::string game;       // the game's value, with its unit
  std::string reference;  // the reference measured beside it, or ""
  std::string goal;       // the goal as a text, or "" when there is none
  std::optional<bool> holds;  // nothing when no goal applies
};

class Report {
 public:
  explicit Report(bool judgeGoals) : judgeGoals_(judgeGoals) {}

  // A heading for a group of figures, with how they were measured.
  void section(const std::string& title);
  // A line of explanation under the current heading.
  void note(const std::string& text);
  // Prints the figure at once, so a long run shows its progress.
  void add(const Figure& figure);
  // Prints which goals held; returns the number of goals that did not.
  int summarise();

 private:
  bool judgeGoals_;
  std::vector<std::string> held_;
  std::vector<std::string> missed_;
};

// The nearest-rank percentile (0 < p <= 100) of the values; 0 when empty.
double percentile(std::vector<double> values, double p);

// A number with a fixed count of decimals and a unit: "0.412 ms".
std::string format(double value, int decimals, const std::string& unit);

}  // namespace bench
