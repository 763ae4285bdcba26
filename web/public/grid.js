// The terminal of 80 x 25 that the player's page and the spectator's page
// both show: the PC text mode's 16 colours, no scrollback, never resized.
// The font is scaled to fit the terminal's container instead, again at each
// resize of the window (or at a "mossglen-layout" event, which a page script
// sends after it changed what stands around the grid). A grid told to fill
// its container (a phone on its side) also spaces its letters out to the
// container's width.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  // The 16 colours of a PC's text mode, in the terminal's palette order.
  const THEME = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  let filling = false;

  // options: more options of the terminal (disableStdin for a spectator).
  function openGrid(container, options = {}) {
    const terminal = new Terminal({
      cols: COLUMNS,
      rows: ROWS,
      scrollback: 0,
      theme: THEME,
      fontFamily: '"DejaVu Sans Mono", "Liberation Mono", monospace',
      fontSize: 16,
      cursorBlink: false,
      drawBoldTextInBrightColors: false,
      ...options,
    });
    terminal.open(container);

    function fitFont() {
      const screen = container.querySelector('.xterm-screen');
      if (!screen) return;
      const overflows = () => screen.offsetWidth > container.clientWidth || screen.offsetHeight > container.clientHeight;
      if (terminal.options.letterSpacing !== 0) terminal.options.letterSpacing = 0;
      for (let tries = 0; tries < 3; tries += 1) {
        const scale = Math.min(container.clientWidth / screen.offsetWidth, container.clientHeight / screen.offsetHeight);
        const size = Math.max(4, Math.floor(terminal.options.fontSize * scale * 4) / 4);
        if (Math.abs(size - terminal.options.fontSize) < 0.25 && scale >= 1) break;
        terminal.options.fontSize = size;
      }
      // A cell's height is rounded to whole pixels, so the scaling can swing
      // either side of the fit: step down until the grid is inside.
      for (let tries = 0; tries < 8 && overflows() && terminal.options.fontSize > 4; tries += 1) {
        terminal.options.fontSize -= 0.25;
      }
      // The terminal rounds a cell's width to the screen's pixels: spread
      // the letters in steps until the width is taken.
      for (let tries = 0; filling && tries < 4; tries += 1) {
        const room = container.clientWidth - screen.offsetWidth;
        if (room < COLUMNS / 4) break;
        terminal.options.letterSpacing += Math.floor((room / COLUMNS) * 10) / 10;
      }
      for (let tries = 0; tries < 5 && terminal.options.letterSpacing > 0 && overflows(); tries += 1) {
        terminal.options.letterSpacing = Math.max(0, terminal.options.letterSpacing - 0.2);
      }
    }
    window.addEventListener('resize', () => fitFont());
    window.addEventListener('mossglen-layout', () => fitFont());
    fitFont();
    return terminal;
  }

  // Whether grids fill their container's width; takes effect at the next fit.
  function fill(on) {
    filling = on;
  }

  window.mossglenGrid = { openGrid, fill, COLUMNS, ROWS };
})();
