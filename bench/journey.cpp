/*
 * Types keys into a session, waits for each resulting screen, and records what the change cost.
 * The screen tests are small closures that own their text and can be combined. The first screen
 * and the later ones go through the same recording step, which compares the new cells with those
 * kept from the step before.
 */
#include "journey.h"

namespace bench {

ScreenTest shows(std::string text) {
  return [text = std::move(text)](const emulator::Screen& s) { return s.contains(text); };
}

ScreenTest rowHas(int row, std::string text) {
  return [row, text = std::move(text)](const emulator::Screen& s) { return s.rowText(row).find(text) != std::string::npos; };
}

ScreenTest rowEndsWith(int row, std::string text) {
  return [row, text = std::move(text)](const emulator::Screen& s) {
    const std::string line = s.rowText(row);
    // The size check comes first: with a shorter line the unsigned subtraction would wrap around.
    return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
  };
}

ScreenTest either(ScreenTest a, ScreenTest b) {
  return [a = std::move(a), b = std::move(b)](const emulator::Screen& s) { return a(s) || b(s); };
}

ScreenTest both(ScreenTest a, ScreenTest b) {
  return [a = std::move(a), b = std::move(b)](const emulator::Screen& s) { return a(s) && b(s); };
}

ScreenTest unchanged() {
  // True at once, so the quiet period alone decides when such a step ends.
  return [](const emulator::Screen&) { return true; };
}

const Step& Journey::start(const std::string& label, const ScreenTest& complete) {
  return record(label, "", session_.started(), complete, quiet_);
}

const Step& Journey::step(const std::string& label, const std::string& keys, const ScreenTest& complete) {
  const Clock::time_point sent = keys.empty() ? Clock::now() : session_.send(keys);
  return record(label, keys, sent, complete, quiet_);
}

const Step& Journey::record(const std::string& label, const std::string& keys, Clock::time_point sent,
                            const ScreenTest& complete, std::chrono::milliseconds quiet) {
  // Pauses on the game's screens last up to two seconds.
  const Output output = session_.readUntil(complete, quiet, std::chrono::seconds(20));
  Step step;
  step.label = label;
  step.keys = keys;
  step.kinds = output.kinds;
  step.frame.screen = snapshot(session_.screen());
  step.frame.bytes = output.bytes.size();
  // Compared before `previous_` is replaced below; the other order would count no changes.
  step.frame.changedCells = emulator::Screen::changedCells(previous_, session_.screen().cells());
  step.frame.onlyCursorMoves = output.kinds.onlyCursorMoves();
  // With no output there is no last byte to time, and the duration stays zero.
  if (!output.bytes.empty()) step.keyToLastByte = output.lastByte - sent;
  previous_ = session_.screen().cells();
  steps_.push_back(std::move(step));
  // The reference points into the vector, so the next step may invalidate it; copy what must last.
  return steps_.back();
}

std::vector<Frame> Journey::frames() const {
  std::vector<Frame> frames;
  for (const Step& step : steps_) frames.push_back(step.frame);
  return frames;
}

}  // namespace bench
