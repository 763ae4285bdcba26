/*
 * Plays a recording on the terminal, either at its recorded pace or as fast as a running game
 * writes it. Both entry points read the header before the terminal is taken over, then hand
 * playInTerminal a function that fetches more events when the player runs out. RecordedPace holds
 * back each event it is given until a scaled clock reaches the event's time, and handles the
 * viewer's keys while it waits. Leaving, differences and damage all arrive as exceptions, which
 * playInTerminal turns into a status and a message.
 */
#include "replay/viewer.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <optional>
#include <string>

#include "console/common/visible_text.h"
#include "console/terminal/terminal_device.h"
#include "replay/check.h"
#include "replay/player.h"
#include "replay/recording_format.h"
#include "replay/recording_stream.h"

namespace replay {

namespace {

using Steady = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr long long kLongestWait = 10'000;  // milliseconds of the recording
constexpr double kFastest = 64;
constexpr milliseconds kWatchPoll{100};

// The viewer pressed q. Not an std::exception: nothing in the game catches it.
struct ViewerLeft {};

bool isQuit(const console::KeyText& key) { return key == "q" || key == "Q"; }

// The recorded pace, with the viewer's keys.
class RecordedPace final : public Pace {
 public:
  explicit RecordedPace(console::Device& terminal) : terminal_(terminal), anchorReal_(Steady::now()) {}

  // Returns once the recorded clock reaches the event's time, looking again after every key or
  // timeout because a key may have moved the clock. A long gap is shortened by moving the clock
  // forward: at 5000 with an event at 60000 it jumps to 50000, which leaves 10 seconds at speed 1
  // and 2.5 at speed 4.
  void before(const Event& event) override {
    const long long target = event.milliseconds;
    for (;;) {
      long long now = recordedNow();
      if (now >= target) return;
      if (target - now > kLongestWait) {
        reanchor(target - kLongestWait);
        now = target - kLongestWait;
      }
      std::optional<milliseconds> wait;
      // The wait is in real time and at least 1 ms: 10 recorded milliseconds at speed 64 would
      // round down to 0. While paused there is no time limit, since only a key can change
      // anything.
      if (!paused_) wait = milliseconds(std::max(1LL, static_cast<long long>(static_cast<double>(target - now) / speed_)));
      if (const auto key = terminal_.readKey(wait)) handle(*key, target);
    }
  }

 private:
  // Real time since the anchor, scaled, is added to the anchor's recorded time: 200 ms after an
  // anchor at 5000, speed 4 gives 5800.
  long long recordedNow() const {
    if (paused_) return anchorRecorded_;
    const double real = std::chrono::duration<double, std::milli>(Steady::now() - anchorReal_).count();
    return anchorRecorded_ + static_cast<long long>(real * speed_);
  }
  void reanchor(long long recorded) {
    anchorRecorded_ = recorded;
    anchorReal_ = Steady::now();
  }
  void handle(const console::KeyText& key, long long target) {
    if (isQuit(key)) throw ViewerLeft{};
    const long long now = recordedNow();
    if (key == " ") {
      // The time was taken before the flag flips and becomes the new anchor, so the length of a
      // pause is not counted when play goes on. The speed keys reanchor first for the same reason:
      // a new speed must not rescale time already played.
      paused_ = !paused_;
      reanchor(now);
    } else if (key == "+") {
      reanchor(now);
      speed_ = std::min(kFastest, speed_ * 2);
    } else if (key == "-") {
      reanchor(now);
      speed_ = std::max(1.0, speed_ / 2);
    } else if (key == "\r") {
      // The clock moves to the awaited event, so before() returns on its next turn, even while
      // paused.
      reanchor(target);
    }
  }

  console::Device& terminal_;
  Steady::time_point anchorReal_;
  long long anchorRecorded_ = 0;
  double speed_ = 1;
  bool paused_ = false;
};

// Plays the recording on the terminal; the status and what to say after.
int playInTerminal(RecordingReader& reader, const std::function<bool(console::Device&)>& more, bool paced,
                   const std::string& name) {
  std::string afterwards;
  int result = 0;
  // The exceptions are caught inside the callback and their text is kept until the terminal
  // session is over, so that it is not written over the game's screen. A failure of the terminal
  // itself takes precedence over the replay's result.
  const int terminalStatus = console::runInTerminal([&](console::Device& terminal) {
    Player player(reader.header(), reader.events(), [&] { return more(terminal); });
    player.setViewer(&terminal);
    RecordedPace pace(terminal);
    if (paced) player.setPace(&pace);
    try {
      player.play();
    } catch (const ViewerLeft&) {
    } catch (const Difference& difference) {
      afterwards = name + ": " + difference.report;
      result = 1;
    } catch (const RecordingCut&) {
      afterwards = cutShortMessage(name, reader.lines());
      result = 2;
    } catch (const Unreadable& unreadable) {
      afterwards = "mossglen: " + name + ": " + console::visibleText(unreadable.what()) + "\n";
      result = 2;
    }
    return 0;
  });
  std::cerr << afterwards;
  return terminalStatus != 0 ? terminalStatus : result;
}

// The recording opened, or nothing once the reason is told.
std::optional<RecordingStream> openRecording(const std::filesystem::path& file, const std::string& name) {
  std::string why;
  std::optional<RecordingStream> stream = RecordingStream::open(file, why);
  if (!stream) std::cerr << "mossglen: cannot read the recording " << name << ": " << why << "\n";
  return stream;
}

}  // namespace

int replayInTerminal(const std::filesystem::path& file) {
  const std::string name = console::visibleText(file.string());
  std::optional<RecordingStream> stream = openRecording(file, name);
  if (!stream) return 2;
  RecordingReader reader;
  try {
    stream->readHeader(reader);
  } catch (const Unreadable& unreadable) {
    std::cerr << "mossglen: " << name << ": " << console::visibleText(unreadable.what()) << "\n";
    return 2;
  }
  return playInTerminal(reader, [&](console::Device&) { return stream->readMore(reader); }, true, name);
}

int watchInTerminal(const std::filesystem::path& file) {
  const std::string name = console::visibleText(file.string());
  std::optional<RecordingStream> stream = openRecording(file, name);
  if (!stream) return 2;
  RecordingStream& growing = *stream;
  RecordingReader reader;
  try {
    // The header is written at once when the game starts.
    for (int tries = 0; !reader.headerRead(); ++tries) {
      // A file that gives no line and has no writer ends the wait at once. With a writer it gets
      // about a second: 51 sleeps of 20 ms before tries passes 50.
      if (!growing.readMore(reader) && (!growing.writerAlive() || tries > 50)) {
        if (reader.headerRead()) break;
        std::cerr << "mossglen: " << name << ": "
                  << (reader.lines() == 0 ? "the recording is empty" : "the recording is cut short in its header")
                  << "\n";
        return 2;
      }
      if (!reader.headerRead()) ::usleep(20'000);
    }
  } catch (const Unreadable& unreadable) {
    std::cerr << "mossglen: " << name << ": " << console::visibleText(unreadable.what()) << "\n";
    return 2;
  }
  const auto more = [&](console::Device& terminal) {
    for (;;) {
      // A game may write its last lines and exit between the two calls. Asking first means that a
      // false answer is followed by a read that still sees those lines.
      const bool alive = growing.writerAlive();  // looked at before the last read
      // A line can arrive without completing an event, as when a screen's rows are still to come,
      // so the queue is checked as well.
      if (growing.readMore(reader) && !reader.events().empty()) return true;
      if (reader.ended() || !alive) return false;
      // Waiting for a key also spaces out the polls; keys other than q are dropped.
      if (const auto key = terminal.readKey(kWatchPoll); key && isQuit(*key)) throw ViewerLeft{};
    }
  };
  return playInTerminal(reader, more, false, name);
}

}  // namespace replay
