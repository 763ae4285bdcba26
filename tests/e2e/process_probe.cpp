/*
 * Reads process state, parentage and processor time from Linux's /proc. statFields splits a stat
 * line for both sampleProcess and childNamed, and waitForEnd polls sampleProcess. A process can
 * vanish between any two reads, so a failed read counts as a process that is gone.
 */
#include "process_probe.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

namespace {

// The fields of /proc/PID/stat after the command name, which is in
// parentheses and may hold blanks: field 3 (the state) comes first.
std::optional<std::vector<std::string>> statFields(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(in, line)) return std::nullopt;
  // The last parenthesis is the one that closes the name, since the name may hold some itself: "42
  // (a) b) S 1" leaves "S 1".
  const std::size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return std::nullopt;
  std::istringstream rest(line.substr(nameEnd + 1));
  std::vector<std::string> fields;
  for (std::string field; rest >> field;) fields.push_back(field);
  return fields;
}

}  // namespace

std::optional<ProcessSample> sampleProcess(pid_t pid) {
  const auto fields = statFields(pid);
  // Field 3 is the state, 14 and 15 the user and system time.
  if (!fields || fields->size() < 13) return std::nullopt;
  ProcessSample sample;
  sample.state = (*fields)[0].empty() ? '?' : (*fields)[0][0];
  // Index 0 holds field 3, so fields 14 and 15 are at 11 and 12.
  sample.cpuTicks = std::atoll((*fields)[11].c_str()) + std::atoll((*fields)[12].c_str());
  return sample;
}

bool processRuns(pid_t pid) {
  const auto sample = sampleProcess(pid);
  return sample && sample->state != 'Z' && sample->state != 'X';
}

long ticksPerSecond() { return sysconf(_SC_CLK_TCK); }

pid_t childNamed(pid_t parent, std::string_view name) {
  std::error_code error;
  // With the error code, a /proc that cannot be opened gives an empty loop and the result -1.
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    const std::string file = entry.path().filename().string();
    if (file.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::atoi(file.c_str()));
    const auto fields = statFields(pid);
    // Field 4 is the parent's process id.
    if (!fields || fields->size() < 2 || std::atoi((*fields)[1].c_str()) != parent) continue;
    std::ifstream comm(entry.path() / "comm");
    std::string command;
    // Linux cuts comm to 15 characters, so a longer name finds nothing. A zombie still has its
    // comm, hence the processRuns test.
    if (std::getline(comm, command) && command == name && processRuns(pid)) return pid;
  }
  return -1;
}

EndOfProcess waitForEnd(pid_t pid, std::chrono::milliseconds limit) {
  using namespace std::chrono_literals;
  const auto start = std::chrono::steady_clock::now();
  EndOfProcess end;
  for (;;) {
    const auto sample = sampleProcess(pid);
    // Kept from each successful sample, because a process already reaped has no ticks left to
    // read.
    if (sample) end.cpuTicks = sample->cpuTicks;
    const auto now = std::chrono::steady_clock::now();
    end.after = std::chrono::duration_cast<std::chrono::milliseconds>(now - start);
    if (!sample || sample->state == 'Z' || sample->state == 'X') {
      end.ended = true;
      return end;
    }
    // Tested after sampling, so even a zero limit gets one look; ended then stays false.
    if (now - start > limit) return end;
    std::this_thread::sleep_for(5ms);
  }
}

}  // namespace e2e
