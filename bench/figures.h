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
// Time from a key to its screen, and from exec to the first screen.
void measureKeyToScreen(const Options& options, Report& report);
void measureStartUp(const Options& options, Report& report);
// CPU time and wake-ups while the game waits for a key.
void measureIdle(const Options& options, Report& report);
// Valgrind's leak check of a real session.
void measureLeaks(const Options& options, Report& report);
// The system calls of a saving key, printed as strace shows them.
void measureSaveCalls(const Options& options, Report& report);
// Many games at once, each on its own terminal, beside as many references.
void measureManyGames(const Options& options, Report& report);
// The recorder's work per key, beside a key without it.
void measureRecording(const Options& options, Report& report);
// The game database: a saving key beside the folder store, and many players
// on one server (in builds with the database store).
void measureDatabase(const Options& options, Report& report);

}  // namespace bench
