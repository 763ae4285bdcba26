/*
 * Turns what the terminal emulator shows into plain dump records, and has the reference program
 * redraw a list of such records to learn what each costs in bytes and memory. The records go to
 * one file, which the program gets as its argument. From then on each key asks for the next frame,
 * and the emulator's cells are compared with the record before the bytes count for it.
 */
#include "frames.h"

#include <cstdio>
#include <stdexcept>

#include "process_stats.h"
#include "pty_session.h"
#include "screen_tests.h"

namespace bench {

DumpScreen snapshot(const emulator::Screen& terminal) {
  DumpScreen screen{};
  screen.cursorRow = terminal.cursorRow();
  screen.cursorColumn = terminal.cursorColumn();
  screen.cursorVisible = terminal.cursorVisible() ? 1 : 0;
  const emulator::Screen::Cells cells = terminal.cells();
  // The bound is the smaller of the two sizes; cells the terminal does not have stay zero from the
  // initialiser.
  for (std::size_t i = 0; i < std::size(screen.cells) && i < cells.size(); ++i) {
    screen.cells[i] = {static_cast<std::uint32_t>(cells[i].glyph), cells[i].foreground, cells[i].background,
                       cells[i].attributes};
  }
  return screen;
}

emulator::Screen::Cells cellsOf(const DumpScreen& screen) {
  emulator::Screen::Cells cells(std::size(screen.cells));
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const DumpCell& c = screen.cells[i];
    cells[i] = {static_cast<char32_t>(c.glyph), c.foreground, c.background, c.attributes};
  }
  return cells;
}

void writeFrames(const std::filesystem::path& file, const std::vector<Frame>& frames) {
  std::FILE* out = std::fopen(file.c_str(), "wb");
  if (out == nullptr) throw std::runtime_error("cannot write " + file.string());
  bool written = true;
  // After one failed write the rest are skipped, but the file is still closed below; closing can
  // fail too, when buffered bytes do not reach the disk.
  for (const Frame& frame : frames) written = written && writeScreen(out, &frame.screen) == 1;
  if (std::fclose(out) != 0 || !written) throw std::runtime_error("cannot write " + file.string());
}

ScreenTest frameShown(const DumpScreen& frame) {
  // The wanted cells are converted once and owned by the test, so it may outlive `frame`. The
  // cursor's place is not compared.
  return [wanted = cellsOf(frame)](const emulator::Screen& s) { return emulator::Screen::changedCells(s.cells(), wanted) == 0; };
}

Replay replayFrames(const std::filesystem::path& referenceProgram, const std::filesystem::path& folder,
                    const std::vector<Frame>& frames,
                    const std::function<std::vector<std::string>(std::vector<std::string>)>& wrap) {
  const std::filesystem::path file = folder / "frames.screens";
  writeFrames(file, frames);
  std::vector<std::string> command{referenceProgram.string(), file.string()};
  if (wrap) command = wrap(command);
  PtySession session(command, folder);
  Replay replay;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    // The first frame comes without a key, so 3 frames take 2 keys here, and the key after the
    // loop ends the program.
    if (i > 0) session.send("k");
    // The frame is complete when every cell reads back as the frame.
    const Output output = session.readUntil(frameShown(frames[i].screen), std::chrono::milliseconds(20),
                                            std::chrono::seconds(5));
    replay.bytes.push_back(output.bytes.size());
  }
  // Both readings need the process alive, so they come before the last key.
  replay.peakResidentKiB = processTimes(session.pid()).peakResidentKiB;
  replay.memory = processMemory(session.pid());
  session.send("k");
  if (const int status = session.waitForExit(std::chrono::seconds(5)); status != 0) {
    throw std::runtime_error("the reference program ended with status " + std::to_string(status));
  }
  return replay;
}

}  // namespace bench
