// The player: runs the game again on the inputs of a recording and compares
// what it shows and saves with what the recording holds.
//
// Offered to: the check mode, the replay and the watch. The game reads its
// keys, clock values and files from the recording, in the recorded order;
// its files live in memory, starting from the recorded contents, so that no
// game file is read or written. Every screen shown and every save is
// compared as it happens; the first difference stops the game with a
// report of where it is, the rows or lines that differ and the keys before.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "console/model/clock.h"
#include "console/model/device.h"
#include "replay/recording_format.h"
#include "save/file_store.h"

namespace replay {

// The replayed game went another way than the recorded one. Not an
// std::exception: nothing in the game catches it.
struct Difference {
  std::string report;
};

// The recording ends before the game did: it was cut short (its reader
// knows where).
struct RecordingCut {};

// How the player waits before it hands the game a key: not at all (check,
// watch), or at the recorded pace (replay).
class Pace {
 public:
  virtual ~Pace() = default;
  virtual void before(const Event& event) = 0;
};

class Player {
 public:
  // `more` is called when no event is waiting: it reads more of a recording
  // being written and returns false when no more can come.
  Player(const Header& header, std::deque<Event>& events, std::function<bool()> more = {});
  ~Player();
  Player(const Player&) = delete;
  Player& operator=(const Player&) = delete;

  // Every screen the game shows goes on to the viewer too.
  void setViewer(console::Device* viewer);
  void setPace(Pace* pace);

  // Runs the game from its start to its end and compares the end with the
  // recording's: its exit status and the final screen. Returns the recorded
  // exit status. Throws Difference or RecordingCut.
  int play();

  int saves() const;
  int screens() const;
  int keys() const;

 private:
  struct Inputs;
  std::unique_ptr<Inputs> inputs_;
};

// The report of rows that differ between two screens, each row's text and,
// where only colours differ, its colours.
std::string screenDifference(const console::Screen& recorded, const console::Screen& replayed);

}  // namespace replay
