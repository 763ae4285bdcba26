#include "replay/viewer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "console/common/visible_text.h"
#include "console/terminal/terminal_device.h"
#include "replay/check.h"
#include "replay/player.h"
#include "replay/recording_format.h"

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
      if (!paused_) wait = milliseconds(std::max(1LL, static_cast<long long>(static_cast<double>(target - now) / speed_)));
      if (const auto key = terminal_.readKey(wait)) handle(*key, target);
    }
  }

 private:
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
      paused_ = !paused_;
      reanchor(now);
    } else if (key == "+") {
      reanchor(now);
      speed_ = std::min(kFastest, speed_ * 2);
    } else if (key == "-") {
      reanchor(now);
      speed_ = std::max(1.0, speed_ / 2);
    } else if (key == "\r") {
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
int playInTerminal(const Header& header, std::deque<Event>& events, const std::function<bool(console::Device&)>& more,
                   bool paced, const std::string& name) {
  std::string afterwards;
  int result = 0;
  const int terminalStatus = console::runInTerminal([&](console::Device& terminal) {
    std::function<bool()> feed;
    if (more) feed = [&] { return more(terminal); };
    Player player(header, events, feed);
    player.setViewer(&terminal);
    RecordedPace pace(terminal);
    if (paced) player.setPace(&pace);
    try {
      player.play();
    } catch (const ViewerLeft&) {
    } catch (const Difference& difference) {
      afterwards = name + ": " + difference.report;
      result = 1;
    } catch (const RecordingCut& cut) {
      afterwards = "mossglen: " + name + ": the recording stops at line " + std::to_string(cut.lines) +
                   " before the game's end (cut short, or the game was killed)\n";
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

// A recording being written, read as far as it goes.
class GrowingFile {
 public:
  explicit GrowingFile(int fd) : fd_(fd) {}
  ~GrowingFile() { ::close(fd_); }
  GrowingFile(const GrowingFile&) = delete;
  GrowingFile& operator=(const GrowingFile&) = delete;

  // Feeds every whole line written so far; false when nothing new came.
  bool readMore(RecordingReader& reader) {
    bool fed = false;
    char buffer[65536];
    for (;;) {
      const ssize_t got = ::read(fd_, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      partial_.append(buffer, static_cast<std::size_t>(got));
      std::size_t start = 0;
      for (std::size_t end; (end = partial_.find('\n', start)) != std::string::npos; start = end + 1) {
        reader.feedLine(std::string_view(partial_).substr(start, end - start));
        fed = true;
      }
      partial_.erase(0, start);
    }
    return fed;
  }

  // True while the game that writes it holds its lock.
  bool writerAlive() const {
    if (::flock(fd_, LOCK_SH | LOCK_NB) == 0) {
      ::flock(fd_, LOCK_UN);
      return false;
    }
    return errno == EWOULDBLOCK;
  }

 private:
  int fd_;
  std::string partial_;
};

}  // namespace

int replayInTerminal(const std::filesystem::path& file) {
  const std::string name = console::visibleText(file.string());
  std::string why;
  const std::optional<std::string> text = readTextFile(file, why);
  if (!text) {
    std::cerr << "mossglen: cannot read the recording " << name << ": " << why << "\n";
    return 2;
  }
  Recording recording;
  try {
    recording = readRecording(*text);
  } catch (const Unreadable& unreadable) {
    std::cerr << "mossglen: " << name << ": " << console::visibleText(unreadable.what()) << "\n";
    return 2;
  }
  return playInTerminal(recording.header, recording.events, {}, true, name);
}

int watchInTerminal(const std::filesystem::path& file) {
  const std::string name = console::visibleText(file.string());
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    std::cerr << "mossglen: cannot read the recording " << name << ": " << std::strerror(errno) << "\n";
    return 2;
  }
  GrowingFile growing(fd);
  RecordingReader reader;
  try {
    // The header is written at once when the game starts.
    for (int tries = 0; !reader.headerRead(); ++tries) {
      if (!growing.readMore(reader) && (!growing.writerAlive() || tries > 50)) {
        if (reader.headerRead()) break;
        std::cerr << "mossglen: " << name << ": this is not a recording of the game, or its header is cut short\n";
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
      const bool alive = growing.writerAlive();  // looked at before the last read
      if (growing.readMore(reader) && !reader.events().empty()) return true;
      if (reader.ended() || !alive) return false;
      if (const auto key = terminal.readKey(kWatchPoll); key && isQuit(*key)) throw ViewerLeft{};
    }
  };
  return playInTerminal(reader.header(), reader.events(), more, false, name);
}

}  // namespace replay
