// Frames: the screens a terminal showed, one per mirrored frame, with the
// bytes that brought each, and the reference program's replay of them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "process_stats.h"
#include "screen_dump.h"
#include "support/terminal_emulator.h"

namespace bench {

struct Frame {
  DumpScreen screen{};
  std::size_t bytes = 0;     // written to bring this frame after the one before
  long changedCells = 0;     // cells that look different from the frame before
  bool onlyCursorMoves = false;
};

DumpScreen snapshot(const emulator::Screen& terminal);
emulator::Screen::Cells cellsOf(const DumpScreen& screen);

void writeFrames(const std::filesystem::path& file, const std::vector<Frame>& frames);

struct Replay {
  std::vector<std::size_t> bytes;  // for each frame
  std::size_t peakResidentKiB = 0;  // VmHWM after the last frame
  ProcessMemory memory;             // after the last frame
};

// The reference program draws the frames with erase() and refresh(), one per
// key, on the same kind of terminal. Throws when a screen it drew does not
// read back as the frame (the check that the benchmark's terminal reads
// curses right).
// `wrap` turns the command into the one run (to run it under a tracer).
Replay replayFrames(const std::filesystem::path& referenceProgram, const std::filesystem::path& folder,
                    const std::vector<Frame>& frames,
                    const std::function<std::vector<std::string>(std::vector<std::string>)>& wrap = nullptr);

}  // namespace bench
