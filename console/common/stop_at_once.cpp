/*
 * Counts the living scopes and holds the two functions that let a new scope act on a signal
 * already pending.
 */
#include "console/common/stop_at_once.h"

#include <atomic>

namespace console {

namespace {

static_assert(std::atomic<int>::is_always_lock_free);
std::atomic<int> gDepth{0};
std::atomic<ExitNow> gExitNow{nullptr};
std::atomic<int (*)()> gPendingSignal{nullptr};

}  // namespace

StopAtOnce::StopAtOnce() {
  // Raised before the pending signal is read, so that a signal arriving in between finds the scope
  // already open.
  gDepth.fetch_add(1);
  const ExitNow exitNow = gExitNow.load();
  const auto pending = gPendingSignal.load();
  if (exitNow != nullptr && pending != nullptr) {
    if (const int signal = pending(); signal != 0) exitNow(signal);
  }
}

StopAtOnce::~StopAtOnce() { gDepth.fetch_sub(1); }

bool insideStopAtOnce() { return gDepth.load() > 0; }

void setStopAtOnceExit(ExitNow exitNow, int (*pendingSignal)()) {
  gPendingSignal.store(pendingSignal);
  gExitNow.store(exitNow);
}

}  // namespace console
