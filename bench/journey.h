// A journey: keys typed into a program on a terminal, one screen change at a
// time, each waited for until its screen is complete, with the bytes it took
// and the cells it changed.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "frames.h"
#include "pty_session.h"

namespace bench {

using ScreenTest = std::function<bool(const emulator::Screen&)>;

// Tests for a complete screen, by the text its screen function draws last.
ScreenTest shows(std::string text);
ScreenTest rowHas(int row, std::string text);
ScreenTest rowEndsWith(int row, std::string text);
ScreenTest either(ScreenTest a, ScreenTest b);
ScreenTest both(ScreenTest a, ScreenTest b);
// For a key that must change nothing.
ScreenTest unchanged();

struct Step {
  std::string label;
  std::string keys;
  Frame frame;
  emulator::OutputKinds kinds;
  std::chrono::duration<double> keyToLastByte{};
};

class Journey {
 public:
  // `quiet`: how long no byte must come before a screen counts as complete.
  Journey(PtySession& session, std::chrono::milliseconds quiet) : session_(session), quiet_(quiet) {}

  // The first screen, drawn as the program starts.
  const Step& start(const std::string& label, const ScreenTest& complete);
  // Types `keys` (none: the screen changes by itself, after a pause) and
  // waits for the screen.
  const Step& step(const std::string& label, const std::string& keys, const ScreenTest& complete);

  const std::vector<Step>& steps() const { return steps_; }
  const emulator::Screen& screen() const { return session_.screen(); }
  PtySession& session() { return session_; }
  std::vector<Frame> frames() const;

 private:
  const Step& record(const std::string& label, const std::string& keys, Clock::time_point sent,
                     const ScreenTest& complete, std::chrono::milliseconds quiet);

  PtySession& session_;
  std::chrono::milliseconds quiet_;
  emulator::Screen::Cells previous_ = emulator::Screen::Cells(kDumpCells);  // a blank terminal
  std::vector<Step> steps_;
};

}  // namespace bench
