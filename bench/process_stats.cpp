/*
 * Turns the text of /proc and malloc's own counters into plain numbers. Two of the readings
 * concern the calling process, the other two any process named by its pid. Nothing is remembered
 * between calls, so growth or CPU use over a stretch is the caller's difference of two readings.
 */
#include "process_stats.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace bench {

std::size_t residentBytes() {
  // Read into a buffer on the stack: the sample itself must not take heap.
  char text[128] = {};
  const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  const ssize_t got = fd < 0 ? -1 : ::read(fd, text, sizeof text - 1);
  if (fd >= 0) ::close(fd);
  unsigned long total = 0;
  unsigned long resident = 0;
  if (got <= 0 || std::sscanf(text, "%lu %lu", &total, &resident) != 2) {
    throw std::runtime_error("cannot read /proc/self/statm");
  }
  // The second number of statm counts pages, not bytes: 1200 pages of 4096 bytes are 4,915,200.
  return resident * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

std::size_t heapInUse() {
  const struct mallinfo2 info = ::mallinfo2();
  // Large blocks are mapped on their own and appear only in hblkhd, so uordblks alone would miss
  // them.
  return info.uordblks + info.hblkhd;
}

ProcessTimes processTimes(pid_t pid) {
  const std::string base = "/proc/" + std::to_string(pid);
  ProcessTimes times;
  {
    std::ifstream statFile(base + "/stat");
    std::string stat;
    if (!std::getline(statFile, stat)) throw std::runtime_error("cannot read " + base + "/stat");
    // The command name may hold blanks; the fields after it start past ')'.
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    unsigned long utime = 0;
    unsigned long stime = 0;
    // The text now begins at field 3, the state, so i matches the numbering of /proc: user time is
    // 14, system time 15. At 100 ticks a second, 250 + 50 ticks make 3 s.
    for (int i = 3; i <= 15 && fields >> field; ++i) {
      if (i == 14) utime = std::stoul(field);
      if (i == 15) stime = std::stoul(field);
    }
    times.cpuSeconds = static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
  }
  {
    std::ifstream schedstat(base + "/schedstat");
    unsigned long long nanoseconds = 0;
    // Without a readable schedstat runSeconds stays 0 and nothing is thrown, unlike for the other
    // two files.
    if (schedstat >> nanoseconds) times.runSeconds = static_cast<double>(nanoseconds) / 1e9;
  }
  std::ifstream status(base + "/status");
  if (!status) throw std::runtime_error("cannot read " + base + "/status");
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "voluntary_ctxt_switches:") words >> times.voluntarySwitches;
    if (key == "nonvoluntary_ctxt_switches:") words >> times.involuntarySwitches;
    if (key == "VmHWM:") words >> times.peakResidentKiB;
    if (key == "VmRSS:") words >> times.residentKiB;
  }
  return times;
}

ProcessMemory processMemory(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/smaps_rollup";
  std::ifstream rollup(path);
  if (!rollup) throw std::runtime_error("cannot read " + path);
  ProcessMemory memory;
  std::string line;
  while (std::getline(rollup, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "Rss:") words >> memory.residentKiB;
    if (key == "Private_Dirty:") words >> memory.privateDirtyKiB;
  }
  // Zero also means that no Rss line was found; throwing keeps such a reading out of the medians.
  if (memory.residentKiB == 0) throw std::runtime_error(path + " shows no resident memory");
  return memory;
}

}  // namespace bench
