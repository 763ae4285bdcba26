// The cells of an 80 x 25 screen, read from tmux (capture-pane -e) and from
// the page's terminal emulator, in one shape: { char, fg, bg, bold }, colours
// as palette numbers (0 to 255) and -1 for the terminal's default.
'use strict';

const COLUMNS = 80;
const ROWS = 25;

const blank = () => ({ char: ' ', fg: -1, bg: -1, bold: false });

function applySgr(parameters, pen) {
  const codes = parameters === '' ? [0] : parameters.split(';').map(Number);
  for (let i = 0; i < codes.length; i += 1) {
    const code = codes[i];
    if (code === 0) Object.assign(pen, blank(), { char: undefined });
    else if (code === 1) pen.bold = true;
    else if (code === 22) pen.bold = false;
    else if (code >= 30 && code <= 37) pen.fg = code - 30;
    else if (code === 39) pen.fg = -1;
    else if (code >= 40 && code <= 47) pen.bg = code - 40;
    else if (code === 49) pen.bg = -1;
    else if (code >= 90 && code <= 97) pen.fg = code - 90 + 8;
    else if (code >= 100 && code <= 107) pen.bg = code - 100 + 8;
    else if ((code === 38 || code === 48) && codes[i + 1] === 5) {
      pen[code === 38 ? 'fg' : 'bg'] = codes[i + 2];
      i += 2;
    }
  }
}

// The rows of cells in the output of capture-pane -p -e.
function parseColouredCapture(captured) {
  const rows = [];
  let row = [];
  const pen = blank();
  const characters = Array.from(captured);
  for (let i = 0; i < characters.length; i += 1) {
    const c = characters[i];
    if (c === '\x1b' && characters[i + 1] === '[') {
      let end = i + 2;
      while (end < characters.length && !/[A-Za-z]/.test(characters[end])) end += 1;
      if (characters[end] === 'm') applySgr(characters.slice(i + 2, end).join(''), pen);
      i = end;
    } else if (c === '\n') {
      rows.push(row);
      row = [];
    } else {
      row.push({ char: c, fg: pen.fg, bg: pen.bg, bold: pen.bold });
    }
  }
  if (row.length > 0) rows.push(row);
  return padded(rows);
}

function padded(rows) {
  const screen = [];
  for (let y = 0; y < ROWS; y += 1) {
    const row = (rows[y] || []).slice(0, COLUMNS);
    while (row.length < COLUMNS) row.push(blank());
    screen.push(row);
  }
  return screen;
}

// Runs in the page: every cell of the terminal's visible screen.
function readTerminalCells(terminal) {
  const colour = (mode, isDefault, isPalette, value) => {
    if (isDefault) return -1;
    return isPalette ? value : `rgb:${value.toString(16)}`;
  };
  const buffer = terminal.buffer.active;
  const rows = [];
  for (let y = 0; y < terminal.rows; y += 1) {
    const line = buffer.getLine(buffer.viewportY + y);
    const row = [];
    for (let x = 0; x < terminal.cols; x += 1) {
      const cell = line.getCell(x);
      row.push({
        char: cell.getChars() || ' ',
        fg: colour(cell.getFgColorMode(), cell.isFgDefault(), cell.isFgPalette(), cell.getFgColor()),
        bg: colour(cell.getBgColorMode(), cell.isBgDefault(), cell.isBgPalette(), cell.getBgColor()),
        bold: cell.isBold() !== 0,
      });
    }
    rows.push(row);
  }
  return rows;
}

// The page's cells, read in the browser.
function terminalCells(page) {
  return page.evaluate(`(${readTerminalCells.toString()})(window.mossglenTerminal)`);
}

function rowsText(cells) {
  return cells.map((row) => row.map((cell) => cell.char).join('').trimEnd());
}

// Where two screens differ, cell by cell. Every cell's character and
// background count; the foreground and boldness of cells that show a glyph.
// A cleared cell on black and a default one both show black, and
// capture-pane cannot tell them apart, so the default background counts as
// black (colour 0) on both sides. { strict: true } compares every field of
// every cell as it stands.
function cellDifferences(expected, actual, { strict = false } = {}) {
  const background = (value) => (value === -1 && !strict ? 0 : value);
  const differences = [];
  for (let y = 0; y < ROWS; y += 1) {
    for (let x = 0; x < COLUMNS; x += 1) {
      const a = expected[y][x];
      const b = actual[y][x];
      const glyph = a.char !== ' ';
      const same =
        a.char === b.char &&
        background(a.bg) === background(b.bg) &&
        ((!glyph && !strict) || (a.fg === b.fg && a.bold === b.bold));
      if (!same) differences.push({ row: y + 1, column: x + 1, expected: a, actual: b });
    }
  }
  return differences;
}

module.exports = { COLUMNS, ROWS, parseColouredCapture, terminalCells, rowsText, cellDifferences };
