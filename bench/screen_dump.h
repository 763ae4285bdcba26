/* A file of screens as a terminal showed them: what the benchmarks record
 * from the game's output and what the reference curses program draws again.
 * Plain C, so that the reference program is plain C too; the benchmarks
 * include it from C++ (in namespace bench).
 *
 * Each screen: three 32-bit numbers (cursor row, cursor column, cursor
 * visible), then rows x columns cells of (32-bit glyph, 16-bit foreground,
 * 16-bit background, 8-bit attributes), all in the machine's byte order. */
#ifndef MOSSGLEN_BENCH_SCREEN_DUMP_H
#define MOSSGLEN_BENCH_SCREEN_DUMP_H

#include <stdint.h>
#include <stdio.h>

#ifdef __cplusplus
namespace bench {
#endif

enum { kDumpRows = 25, kDumpColumns = 80, kDumpCells = kDumpRows * kDumpColumns };

typedef struct DumpCell {
  uint32_t glyph;
  int16_t foreground; /* -1: the terminal's default */
  int16_t background;
  uint8_t attributes; /* 1 bold, 4 italic, 8 underline, 16 blink, 32 reverse */
} DumpCell;

typedef struct DumpScreen {
  int32_t cursorRow; /* 1-based */
  int32_t cursorColumn;
  int32_t cursorVisible;
  DumpCell cells[kDumpCells];
} DumpScreen;

/* 1 when written, 0 on an error. */
static inline int writeScreen(FILE* file, const DumpScreen* screen) {
  const int32_t head[3] = {screen->cursorRow, screen->cursorColumn, screen->cursorVisible};
  int i;
  if (fwrite(head, sizeof head, 1, file) != 1) return 0;
  for (i = 0; i < kDumpCells; ++i) {
    const DumpCell* cell = &screen->cells[i];
    if (fwrite(&cell->glyph, sizeof cell->glyph, 1, file) != 1 ||
        fwrite(&cell->foreground, sizeof cell->foreground, 1, file) != 1 ||
        fwrite(&cell->background, sizeof cell->background, 1, file) != 1 ||
        fwrite(&cell->attributes, sizeof cell->attributes, 1, file) != 1) {
      return 0;
    }
  }
  return 1;
}

/* 0 at the end of the file (or on a short one). */
static inline int readScreen(FILE* file, DumpScreen* screen) {
  int32_t head[3];
  int i;
  if (fread(head, sizeof head, 1, file) != 1) return 0;
  screen->cursorRow = head[0];
  screen->cursorColumn = head[1];
  screen->cursorVisible = head[2];
  for (i = 0; i < kDumpCells; ++i) {
    DumpCell* cell = &screen->cells[i];
    if (fread(&cell->glyph, sizeof cell->glyph, 1, file) != 1 ||
        fread(&cell->foreground, sizeof cell->foreground, 1, file) != 1 ||
        fread(&cell->background, sizeof cell->background, 1, file) != 1 ||
        fread(&cell->attributes, sizeof cell->attributes, 1, file) != 1) {
      return 0;
    }
  }
  return 1;
}

#ifdef __cplusplus
}  // namespace bench
#endif

#endif
