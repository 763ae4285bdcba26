// reference-curses: the yardstick of the terminal benchmarks, a minimal
// curses program. It draws screens read from a screen file the plain way,
// erase() and then every cell and refresh(), one screen per key.
//
//   reference-curses FILE          shows the screens of FILE in turn, the next
//                                  on each key; the key after the last ends it
//   reference-curses --cycle FILE  goes round the screens until Ctrl-D
#include <curses.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "screen_dump.h"

namespace {

constexpr int kEndKey = 4;  // Ctrl-D

// Colour pairs are made as the screens need them; pair 0 is the default.
short pairFor(short foreground, short background) {
  static std::vector<std::pair<short, short>> pairs;
  if (foreground < 0 && background < 0) return 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    if (pairs[i] == std::make_pair(foreground, background)) return static_cast<short>(i + 1);
  }
  pairs.emplace_back(foreground, background);
  const auto pair = static_cast<short>(pairs.size());
  init_pair(pair, foreground, background);
  return pair;
}

attr_t attributesOf(unsigned attributes) {
  attr_t a = A_NORMAL;
  if (attributes & 1) a |= A_BOLD;
  if (attributes & 2) a |= A_DIM;
  if (attributes & 4) a |= A_ITALIC;
  if (attributes & 8) a |= A_UNDERLINE;
  if (attributes & 16) a |= A_BLINK;
  if (attributes & 32) a |= A_REVERSE;
  if (attributes & 64) a |= A_INVIS;
  return a;
}

void draw(const bench::DumpScreen& screen) {
  erase();
  for (int row = 0; row < bench::kDumpRows; ++row) {
    for (int column = 0; column < bench::kDumpColumns; ++column) {
      const bench::DumpCell& cell = screen.cells[static_cast<std::size_t>(row * bench::kDumpColumns + column)];
      const wchar_t glyph[2] = {static_cast<wchar_t>(cell.glyph), L'\0'};
      cchar_t c;
      setcchar(&c, glyph, attributesOf(cell.attributes), pairFor(cell.foreground, cell.background), nullptr);
      mvadd_wch(row, column, &c);  // the last cell of the screen reports an error; it is drawn
    }
  }
  curs_set(screen.cursorVisible ? 1 : 0);
  move(screen.cursorRow - 1, screen.cursorColumn - 1);
  refresh();
}

}  // namespace

int main(int argc, char** argv) {
  const bool cycle = argc == 3 && std::strcmp(argv[1], "--cycle") == 0;
  if (argc != 2 && !cycle) {
    std::fputs("usage: reference-curses [--cycle] FILE\n", stderr);
    return 2;
  }
  std::FILE* file = std::fopen(argv[argc - 1], "rb");
  if (file == nullptr) {
    std::perror(argv[argc - 1]);
    return 1;
  }
  std::setlocale(LC_ALL, "");
  SCREEN* terminal = newterm(nullptr, stdout, stdin);
  if (terminal == nullptr) {
    std::fputs("reference-curses: cannot use this terminal\n", stderr);
    return 1;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  start_color();
  use_default_colors();

  int status = 0;
  bench::DumpScreen screen;
  for (bool first = true;; first = false) {
    if (!bench::readScreen(file, screen)) {
      if (!cycle || first) break;
      std::rewind(file);
      if (!bench::readScreen(file, screen)) break;
    }
    draw(screen);
    const int key = getch();
    if (key == ERR) {
      status = 1;
      break;
    }
    if (key == kEndKey) break;
  }
  endwin();
  delscreen(terminal);
  std::fclose(file);
  return status;
}
