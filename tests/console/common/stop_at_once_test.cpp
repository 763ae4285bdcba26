// A stop signal inside a StopAtOnce scope ends the program there and then,
// with 128 + the signal; outside one it waits for the next wait for a key.
#include "console/common/stop_at_once.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include "console/terminal/terminal_signals.h"

namespace console {
namespace {

// Runs `body` in a child with the terminal's signal catcher armed; the
// child's exit status (0 when `body` returns).
int statusOf(const std::function<void()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    SignalCatcher signals;
    const int terminal = ::open("/dev/null", O_WRONLY);
    signals.armEmergencyExit(terminal, termios{}, "");
    body();
    std::_Exit(0);
  }
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status));
  return WEXITSTATUS(status);
}

TEST(StopAtOnce, AStopSignalInsideEndsTheProgramThere) {
  for (const int signal : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) {
    EXPECT_EQ(statusOf([&] {
                const StopAtOnce scope;
                ::raise(signal);
                std::_Exit(50);  // not reached
              }),
              128 + signal)
        << signal;
  }
}

TEST(StopAtOnce, ASignalThatCameBeforeEndsTheProgramAsTheScopeBegins) {
  EXPECT_EQ(statusOf([] {
              ::raise(SIGHUP);
              const StopAtOnce scope;
              std::_Exit(50);  // not reached
            }),
            128 + SIGHUP);
}

TEST(StopAtOnce, OutsideAScopeTheSignalWaitsForTheNextWait) {
  EXPECT_EQ(statusOf([] {
              ::raise(SIGTERM);
              std::_Exit(insideStopAtOnce() ? 51 : 7);
            }),
            7);
}

}  // namespace
}  // namespace console
