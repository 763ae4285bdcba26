/*
 * Reads the system's real-time clock as local time, from which one method counts hundredths of a
 * second and the other formats the date.
 */
#include <cstdio>
#include <ctime>

#include "console/model/clock.h"

namespace console {

namespace {
std::tm localNow(long* nanoseconds) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  std::tm local{};
  localtime_r(&now.tv_sec, &local);
  if (nanoseconds) *nanoseconds = now.tv_nsec;
  return local;
}
}  // namespace

int SystemClock::hundredthsSinceMidnight() {
  long nanoseconds = 0;
  const std::tm local = localNow(&nanoseconds);
  // Nanoseconds are cut, not rounded: 01:02:03.456 gives 3723 * 100 + 45 = 372345.
  return ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 100 + static_cast<int>(nanoseconds / 10'000'000);
}

std::string SystemClock::dateText() {
  const std::tm local = localNow(nullptr);
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
  return text;
}

}  // namespace console
