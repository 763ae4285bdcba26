/* reference-curses: the yardstick of the terminal benchmarks, a minimal
 * curses program in plain C (so that its memory and start-up carry no C++
 * runtime). It draws screens read from a screen file the plain way, erase()
 * and then every cell and refresh(), one screen per key.
 *
 *   reference-curses FILE          shows the screens of FILE in turn, the next
 *                                  on each key; the key after the last ends it
 *   reference-curses --cycle FILE  goes round the screens until Ctrl-D
 *   reference-curses --cycle --save-in DIR FILE
 *                                  the same, and before each screen after
 *                                  the first of FILE it saves DIR's PLAYER.DAT
 *                                  and statz.dat the classic safe way: each
 *                                  written to a temporary file, fsync, renamed
 *                                  over the old one, then fsync of DIR */
#define _XOPEN_SOURCE 700
#define _XOPEN_SOURCE_EXTENDED 1

#include <curses.h>
#include <fcntl.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wchar.h>

#include "screen_dump.h"

enum { kEndKey = 4 }; /* Ctrl-D */
enum { kMostPairs = 255 };

/* Colour pairs are made as the screens need them; pair 0 is the default. */
static short pairFor(short foreground, short background) {
  static short pairs[kMostPairs][2];
  static int made = 0;
  int i;
  if (foreground < 0 && background < 0) return 0;
  for (i = 0; i < made; ++i) {
    if (pairs[i][0] == foreground && pairs[i][1] == background) return (short)(i + 1);
  }
  if (made == kMostPairs) return 0;
  pairs[made][0] = foreground;
  pairs[made][1] = background;
  ++made;
  init_pair((short)made, foreground, background);
  return (short)made;
}

static attr_t attributesOf(unsigned attributes) {
  attr_t a = A_NORMAL;
  if (attributes & 1) a |= A_BOLD;
  if (attributes & 4) a |= A_ITALIC;
  if (attributes & 8) a |= A_UNDERLINE;
  if (attributes & 16) a |= A_BLINK;
  if (attributes & 32) a |= A_REVERSE;
  return a;
}

/* The two files the game saves, as read from DIR at the start. */
enum { kSavedFiles = 2, kLongestSaved = 4096 };
static const char* const savedNames[kSavedFiles] = {"PLAYER.DAT", "statz.dat"};
static char savedBytes[kSavedFiles][kLongestSaved];
static size_t savedLengths[kSavedFiles];

static int readSaved(const char* folder) {
  int i;
  for (i = 0; i < kSavedFiles; ++i) {
    char path[4096];
    FILE* in;
    snprintf(path, sizeof path, "%s/%s", folder, savedNames[i]);
    in = fopen(path, "rb");
    if (in == NULL) return 0;
    savedLengths[i] = fread(savedBytes[i], 1, kLongestSaved, in);
    fclose(in);
  }
  return 1;
}

static int saveClassic(const char* folder) {
  int i;
  int fd;
  for (i = 0; i < kSavedFiles; ++i) {
    char path[4096];
    char temporary[4096];
    snprintf(path, sizeof path, "%s/%s", folder, savedNames[i]);
    snprintf(temporary, sizeof temporary, "%s/.%s.XXXXXX", folder, savedNames[i]);
    fd = mkstemp(temporary);
    if (fd < 0) return 0;
    if (write(fd, savedBytes[i], savedLengths[i]) != (ssize_t)savedLengths[i] || fsync(fd) != 0 || close(fd) != 0 ||
        rename(temporary, path) != 0) {
      return 0;
    }
  }
  fd = open(folder, O_RDONLY | O_DIRECTORY);
  if (fd < 0 || fsync(fd) != 0) return 0;
  close(fd);
  return 1;
}

static void draw(const DumpScreen* screen) {
  int row;
  int column;
  erase();
  for (row = 0; row < kDumpRows; ++row) {
    for (column = 0; column < kDumpColumns; ++column) {
      const DumpCell* cell = &screen->cells[row * kDumpColumns + column];
      const wchar_t glyph[2] = {(wchar_t)cell->glyph, L'\0'};
      cchar_t c;
      setcchar(&c, glyph, attributesOf(cell->attributes), pairFor(cell->foreground, cell->background), NULL);
      mvadd_wch(row, column, &c); /* the last cell of the screen reports an error; it is drawn */
    }
  }
  curs_set(screen->cursorVisible ? 1 : 0);
  move(screen->cursorRow - 1, screen->cursorColumn - 1);
  refresh();
}

int main(int argc, char** argv) {
  const int cycle = (argc == 3 || argc == 5) && strcmp(argv[1], "--cycle") == 0;
  const char* saveIn = argc == 5 && strcmp(argv[2], "--save-in") == 0 ? argv[3] : NULL;
  FILE* file;
  SCREEN* terminal;
  DumpScreen* screen;
  int status = 0;
  int first;
  int shown = 0;
  if ((argc != 2 && !cycle) || (argc == 5 && saveIn == NULL)) {
    fputs("usage: reference-curses [--cycle [--save-in DIR]] FILE\n", stderr);
    return 2;
  }
  if (saveIn != NULL && !readSaved(saveIn)) {
    perror(saveIn);
    return 1;
  }
  file = fopen(argv[argc - 1], "rb");
  if (file == NULL) {
    perror(argv[argc - 1]);
    return 1;
  }
  setlocale(LC_ALL, "");
  terminal = newterm(NULL, stdout, stdin);
  if (terminal == NULL) {
    fputs("reference-curses: cannot use this terminal\n", stderr);
    return 1;
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  start_color();
  use_default_colors();

  screen = malloc(sizeof *screen);
  for (first = 1; screen != NULL; first = 0) {
    int key;
    if (!readScreen(file, screen)) {
      if (!cycle || first) break;
      rewind(file);
      if (!readScreen(file, screen)) break;
    }
    if (saveIn != NULL && shown++ % 2 == 1 && !saveClassic(saveIn)) {
      status = 1;
      break;
    }
    draw(screen);
    key = getch();
    if (key == ERR) {
      status = 1;
      break;
    }
    if (key == kEndKey) break;
  }
  if (screen == NULL) status = 1;
  free(screen);
  endwin();
  delscreen(terminal);
  fclose(file);
  return status;
}
