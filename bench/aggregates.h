// A reporter for Google Benchmark that keeps each benchmark's aggregates, for
// figures that are worked out from them.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

// Keeps the aggregates of every benchmark run: "name/statistic" -> real time
// of one iteration, in the benchmark's unit. A run that failed throws.
class KeepAggregates final : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context&) override { return true; }
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.error_occurred) throw std::runtime_error(run.run_name.str() + ": " + run.error_message);
      if (run.run_type != Run::RT_Aggregate) continue;
      values[run.run_name.function_name + "/" + run.aggregate_name] = run.GetAdjustedRealTime();
    }
  }
  std::map<std::string, double> values;
};

}  // namespace bench
