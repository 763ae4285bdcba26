// The groups of figures run-benchmarks measures, each adding its lines to the
// report.
#pragma once

#include "options.h"
#include "report.h"

namespace bench {

// saveCharacter against a plain write of the same bytes.
void measureSaves(const Options& options, Report& report);
// Resident memory and stack depth over a long scripted run.
void measureLongRun(const Options& options, Report& report);
// Bytes and writes to a terminal along a journey; a real session's peak
// memory.
void measureJourney(const Options& options, Report& report);

}  // namespace bench
