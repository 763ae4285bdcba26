// What /proc says about a running program: its state, its children and the
// processor time it has used.
//
// Offered to: the end-to-end tests that watch the game while it waits and
// while it ends.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string_view>

namespace e2e {

struct ProcessSample {
  char state = '?';        // R, S, D, Z, ... as /proc/PID/stat shows it
  long long cpuTicks = 0;  // user and system time, in clock ticks
};

// The process as /proc shows it now; nothing when it is gone.
std::optional<ProcessSample> sampleProcess(pid_t pid);

// True while the process runs; a zombie (ended, not yet reaped) has ended.
bool processRuns(pid_t pid);

// The clock ticks of one second (the unit of ProcessSample::cpuTicks).
long ticksPerSecond();

// A child of `parent` whose command name is `name`; -1 when there is none.
pid_t childNamed(pid_t parent, std::string_view name);

// How a wait for a process to end came out.
struct EndOfProcess {
  bool ended = false;
  std::chrono::milliseconds after{0};  // from the start of the wait
  long long cpuTicks = 0;              // the last processor time seen
};

// Polls until the process has ended or `limit` has passed.
EndOfProcess waitForEnd(pid_t pid, std::chrono::milliseconds limit);

}  // namespace e2e
