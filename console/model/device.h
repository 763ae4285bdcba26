// The device: what the console needs from a real terminal (or a test stand-in).
//
// Offered to: the console, which owns the screen model and calls the device
// only to show that model and to read keys. Implemented by the terminal device
// (the real terminal, through its terminfo description) and by the scripted
// device (tests and benchmarks).
// A device never decides what the screen looks like; it only mirrors cells.
#pragma once

#include <chrono>
#include <optional>
#include <stdexcept>

#include "console/model/keys.h"
#include "console/model/screen.h"

namespace console {

// Thrown by a device when no key can ever come again (the terminal hung up,
// standard input reached its end, a test script ran out). The game ends
// cleanly when it sees it.
struct InputClosed : std::runtime_error {
  InputClosed() : std::runtime_error("input closed") {}
};

struct CursorState {
  int row = 1;
  int column = 1;  // 81 when a row was just filled to its last column
  bool visible = false;
};

class Device {
 public:
  virtual ~Device() = default;

  // Shows the model as it is now; called at each point where the game waits
  // for the player (key poll, key wait, line entry, pause). A device may send
  // only what changed since the last call.
  virtual void mirror(const Screen& screen, CursorState cursor) = 0;

  // Waits for the next key: up to `timeout`, or without limit when it is empty.
  // Returns the key (consumed) or nothing when the time ran out. Waiting
  // blocks; it never spins. Throws InputClosed when no key can come again.
  virtual std::optional<KeyText> readKey(std::optional<std::chrono::milliseconds> timeout) = 0;

  // Sounds the bell (the line entry refusing a character).
  virtual void bell() = 0;

  // True when a player sits at a terminal; the error stop then asks for a key
  // before the program ends.
  virtual bool interactive() const = 0;
};

}  // namespace console
