// What /proc tells about a process: resident memory, CPU time, context
// switches.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace bench {

// Resident memory of this process now, in bytes (/proc/self/statm).
std::size_t residentBytes();
// Bytes handed out by malloc and not yet freed.
std::size_t heapInUse();

struct ProcessTimes {
  double cpuSeconds = 0;          // user + system time, in clock ticks (/proc/PID/stat)
  double runSeconds = 0;          // time on a CPU to the nanosecond (/proc/PID/schedstat)
  long voluntarySwitches = 0;     // the process went to sleep and was woken
  long involuntarySwitches = 0;
  std::size_t peakResidentKiB = 0;  // VmHWM
  std::size_t residentKiB = 0;      // VmRSS
};
// Reads /proc/PID/stat and /proc/PID/status; throws when the process is gone.
ProcessTimes processTimes(pid_t pid);

// A process's memory now (/proc/PID/smaps_rollup): all it has resident, and
// the part that is its own and written to (the part that grows with each
// more process; shared libraries and program text are counted once).
struct ProcessMemory {
  std::size_t residentKiB = 0;      // Rss
  std::size_t privateDirtyKiB = 0;  // Private_Dirty
};
ProcessMemory processMemory(pid_t pid);

}  // namespace bench
