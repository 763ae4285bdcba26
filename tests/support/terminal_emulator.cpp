/*
 * Checks terminal output by feeding the same bytes to two libvterm instances: one draws a screen
 * that is read back cell by cell, the other parses the bytes and sorts each sequence into a kind.
 * The callbacks are static functions that find their state through libvterm's user pointer. A call
 * to feed clears the counts, runs the parser, then the drawing terminal, and returns the counts
 * for those bytes. Scroll count, cursor visibility and the list of sequences not understood last
 * from one feed to the next. The text and comparison functions work on cells stored row by row.
 */
#include "support/terminal_emulator.h"

#include <vterm.h>

#include <algorithm>

namespace emulator {

namespace {

// What the eye sees of a cell: glyph, the colours after reverse video, and
// the attributes that show on a blank.
struct Look {
  char32_t glyph;
  short foreground;
  short background;
  std::uint8_t attributes;
  bool operator==(const Look&) const = default;
};

// Swaps the colours when reverse is set, then drops that bit, so two cells drawn differently but
// seen alike compare equal. A reversed blank with foreground 1 and background 2 gives background
// 1; without underline its foreground becomes -1, as no glyph shows it.
Look lookOf(const Cell& c) {
  const bool reverse = (c.attributes & kReverse) != 0;
  Look look{c.glyph, reverse ? c.background : c.foreground, reverse ? c.foreground : c.background,
            static_cast<std::uint8_t>(c.attributes & ~kReverse)};
  if (look.glyph == U' ') {
    // Only underline shows on a blank, in the foreground colour.
    look.attributes = static_cast<std::uint8_t>(look.attributes & kUnderline);
    if (look.attributes == 0) look.foreground = -1;
  }
  return look;
}

// The default flags are tested first because libvterm sets them beside the indexed or RGB type, so
// a default colour could otherwise be reported as a plain index or as -2.
short colourOf(const VTermColor& colour) {
  if (VTERM_COLOR_IS_DEFAULT_FG(&colour) || VTERM_COLOR_IS_DEFAULT_BG(&colour)) return -1;
  if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
  return -2;
}

std::string describe(const char* what, const std::string& detail) { return std::string(what) + " " + detail; }

}  // namespace

OutputKinds& OutputKinds::operator+=(const OutputKinds& other) {
  printed += other.printed;
  erases += other.erases;
  attributes += other.attributes;
  moves += other.moves;
  modes += other.modes;
  queries += other.queries;
  return *this;
}

// The lead byte tells the sequence length and each later byte carries six bits. U+2500 takes the
// third branch: 0xE0 | 2, 0x80 | 0x14 and 0x80 | 0 give E2 94 80.
void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Two libvterm terminals: one keeps the screen, the other is only its parser,
// whose callbacks sort the sequences into kinds.
struct Screen::State {
  VTerm* terminal = nullptr;
  // Belongs to the terminal and is freed with it, so the destructor doesn't free it separately.
  VTermScreen* screen = nullptr;
  VTerm* parser = nullptr;
  bool cursorVisible = true;
  int scrolls = 0;
  std::vector<std::string> unrecognised;
  OutputKinds kinds;  // of the bytes being fed

  // The user pointer must be the State address registered in the constructor; State lives on the
  // heap, so that address stays the same for the life of the Screen.
  static State& of(void* user) { return *static_cast<State*>(user); }

  // The screen's callbacks.
  static int setProperty(VTermProp property, VTermValue* value, void* user) {
    if (property == VTERM_PROP_CURSORVISIBLE) of(user).cursorVisible = value->boolean != 0;
    return 1;
  }
  // Counts the line but doesn't store its cells, so scrolled-off text can't be read back.
  static int pushLine(int, const VTermScreenCell*, void* user) {
    ++of(user).scrolls;
    return 1;
  }
  // Replies that libvterm produces to queries end here, so nothing returns to the program under
  // test.
  static void dropAnswer(const char*, size_t, void*) {}
  static int unknownControl(unsigned char control, void* user) {
    of(user).unrecognised.push_back(describe("control", std::to_string(control)));
    return 1;
  }
  // Leader and intermediate may be null, hence the empty strings. The arguments are left out:
  // "\e[5y" is recorded as "CSI y".
  static int unknownCsi(const char* leader, const long[], int, const char* intermediate, char command, void* user) {
    of(user).unrecognised.push_back(describe("CSI", std::string(leader ? leader : "") +
                                                        (intermediate ? intermediate : "") + command));
    return 1;
  }
  static int unknownOsc(const char* command, size_t length, void* user) {
    of(user).unrecognised.push_back(describe("OSC", std::string(command, length)));
    return 1;
  }
  static int unknownDcs(const char* command, size_t length, void* user) {
    of(user).unrecognised.push_back(describe("DCS", std::string(command, length)));
    return 1;
  }

  // The parser's callbacks.
  static int text(const char* bytes, size_t length, void* user) {
    // One character per byte that does not continue a UTF-8 sequence.
    of(user).kinds.printed += std::count_if(bytes, bytes + length, [](char b) {
      // Continuation bytes have the form 10xxxxxx, so E2 94 80 counts once, by its lead byte, even
      // when the character is split across feeds.
      return (static_cast<unsigned char>(b) & 0xC0) != 0x80;
    });
    // Tells the parser how many bytes were consumed; the whole run is taken at once.
    return static_cast<int>(length);
  }
  static int control(unsigned char byte, void* user) {
    const bool move = byte == '\r' || byte == '\n' || byte == '\v' || byte == '\f' || byte == '\b' || byte == '\t';
    ++(move ? of(user).kinds.moves : of(user).kinds.modes);
    return 1;
  }
  static int escape(const char* bytes, size_t length, void* user) {
    OutputKinds& k = of(user).kinds;
    // Sequences with an intermediate byte, such as "\e(0", arrive as two bytes; they leave final
    // at 0 and count as modes.
    const char final = length == 1 ? bytes[0] : 0;
    if (final == '8' || final == 'D' || final == 'E' || final == 'M') {
      ++k.moves;  // restore the cursor, index, next line, reverse index
    } else if (final == 'c') {
      ++k.erases;  // a full reset
    } else {
      ++k.modes;  // save the cursor, character sets, keypad modes and the rest
    }
    return 1;
  }
  static int csi(const char* leader, const long arguments[], int count, const char* intermediate, char command,
                 void* user) {
    OutputKinds& k = of(user).kinds;
    const std::string lead = leader ? leader : "";
    const std::string between = intermediate ? intermediate : "";
    // A leader or intermediate gives the final letter another meaning, so these sequences must be
    // settled before the switch: "\e[?25l" is a mode, "\e[>c" a query.
    if (!lead.empty() || !between.empty()) {
      // Device attributes ("\e[>c"), mode reports, private modes...
      const bool asks = command == 'c' || (command == 'p' && between == "$") || (command == 'n' && lead == "?");
      ++(asks ? k.queries : k.modes);
      return 1;
    }
    const long first = count > 0 ? CSI_ARG_OR(arguments[0], 0) : 0;
    switch (command) {
      case 'A': case 'B': case 'C': case 'D': case 'E': case 'F': case 'G': case '`': case 'd': case 'H':
      case 'f': case 'u':
        ++k.moves;
        break;
      case 'J': case 'K': case 'X': case 'P': case '@': case 'L': case 'M': case 'S': case 'T':
        ++k.erases;
        break;
      case 'b':  // the last character again
        // A missing or zero count means one repeat. "a\e[4b" adds 1 through text and 4 here, 5 in
        // all.
        k.printed += count > 0 ? CSI_ARG_COUNT(arguments[0]) : 1;
        break;
      case 'm':
        ++k.attributes;
        break;
      case 'n': case 'c':
        ++k.queries;
        break;
      case 't':  // window operations 11 to 21 report; the rest act or are ignored
        ++(first >= 11 && first <= 21 ? k.queries : k.modes);
        break;
      default:
        ++k.modes;
        break;
    }
    return 1;
  }
  // "11;?" counts as a query and "0;title" as a mode; the length check keeps an empty command from
  // being indexed.
  static int osc(const char* command, size_t length, void* user) {
    // An operating-system command that ends in "?" asks for a value.
    ++(length > 0 && command[length - 1] == '?' ? of(user).kinds.queries : of(user).kinds.modes);
    return 1;
  }
  static int dcs(const char* command, size_t length, void* user) {
    // "+q" and "$q" ask for a setting.
    const std::string_view text(command, length);
    ++(text.starts_with("+q") || text.starts_with("$q") ? of(user).kinds.queries : of(user).kinds.modes);
    return 1;
  }
};

Screen::Screen(int rows, int columns) : rows_(rows), columns_(columns), state_(std::make_unique<State>()) {
  // The callback tables are static because libvterm keeps pointers to them after the constructor
  // returns.
  static const VTermScreenCallbacks screenCallbacks = {
      .damage = nullptr,
      .moverect = nullptr,
      .movecursor = nullptr,
      .settermprop = State::setProperty,
      .bell = nullptr,
      .resize = nullptr,
      .sb_pushline = State::pushLine,
      .sb_popline = nullptr,
  };
  static const VTermParserCallbacks unrecognised = {
      .text = nullptr,
      .control = State::unknownControl,
      .escape = nullptr,
      .csi = State::unknownCsi,
      .osc = State::unknownOsc,
      .dcs = State::unknownDcs,
      .resize = nullptr,
  };
  static const VTermParserCallbacks sorting = {
      .text = State::text,
      .control = State::control,
      .escape = State::escape,
      .csi = State::csi,
      .osc = State::osc,
      .dcs = State::dcs,
      .resize = nullptr,
  };
  State& s = *state_;
  s.terminal = vterm_new(rows, columns);
  vterm_set_utf8(s.terminal, 1);
  vterm_output_set_callback(s.terminal, State::dropAnswer, &s);
  s.screen = vterm_obtain_screen(s.terminal);
  vterm_screen_set_callbacks(s.screen, &screenCallbacks, &s);
  vterm_screen_set_unrecognised_fallbacks(s.screen, &unrecognised, &s);
  // Without this, a switch to the alternate screen would not get a buffer of its own, and the main
  // screen's text would not come back afterwards.
  vterm_screen_enable_altscreen(s.screen, 1);
  // libvterm needs a reset before the screen is first used; the hard one also clears it.
  vterm_screen_reset(s.screen, 1);
  s.parser = vterm_new(rows, columns);
  vterm_set_utf8(s.parser, 1);
  // These callbacks need a second instance: set on the drawing terminal, they would replace the
  // ones that update its screen.
  vterm_parser_set_callbacks(s.parser, &sorting, &s);
}

Screen::~Screen() {
  vterm_free(state_->parser);
  vterm_free(state_->terminal);
}

// Each instance remembers an unfinished sequence, which is counted in the call that completes it:
// "\e[1" then "0;20H" reports the move from the second call.
OutputKinds Screen::feed(std::string_view bytes) {
  State& s = *state_;
  s.kinds = OutputKinds{};
  vterm_input_write(s.parser, bytes.data(), bytes.size());
  vterm_input_write(s.terminal, bytes.data(), bytes.size());
  return s.kinds;
}

Cell Screen::at(int row, int column) const {
  VTermScreenCell shown{};
  // Rows and columns are 1-based here and 0-based in libvterm, so at(3, 5) reads row 2, column 4.
  vterm_screen_get_cell(state_->screen, VTermPos{row - 1, column - 1}, &shown);
  Cell cell;
  // An empty cell (never written, or the right half of a wide character)
  // shows as a blank.
  if (shown.chars[0] != 0 && shown.chars[0] != static_cast<std::uint32_t>(-1)) cell.glyph = shown.chars[0];
  cell.foreground = colourOf(shown.fg);
  cell.background = colourOf(shown.bg);
  // Any underline style becomes the single kUnderline bit.
  cell.attributes = static_cast<std::uint8_t>((shown.attrs.bold ? kBold : 0) | (shown.attrs.italic ? kItalic : 0) |
                                              (shown.attrs.underline ? kUnderline : 0) |
                                              (shown.attrs.blink ? kBlink : 0) | (shown.attrs.reverse ? kReverse : 0));
  return cell;
}

// Cell (row, column) lands at (row - 1) * columns_ + column - 1, so (3, 5) on 80 columns is index
// 164. textOf and changedCells rely on this order.
Screen::Cells Screen::cells() const {
  Cells all;
  all.reserve(static_cast<std::size_t>(rows_ * columns_));
  for (int row = 1; row <= rows_; ++row) {
    for (int column = 1; column <= columns_; ++column) all.push_back(at(row, column));
  }
  return all;
}

std::string Screen::rowText(int row) const {
  std::vector<char32_t> glyphs;
  for (int column = 1; column <= columns_; ++column) glyphs.push_back(at(row, column).glyph);
  while (!glyphs.empty() && glyphs.back() == U' ') glyphs.pop_back();
  std::string text;
  for (const char32_t glyph : glyphs) appendUtf8(text, glyph);
  return text;
}

std::string Screen::text() const { return textOf(cells(), columns_); }

// The columns value must be above zero and match the width the cells were read with, since it cuts
// the rows. A last, incomplete row is left out, and empty rows between filled ones stay as empty
// lines.
std::string Screen::textOf(const Cells& cells, int columns) {
  std::vector<std::string> lines;
  const auto width = static_cast<std::size_t>(columns);
  for (std::size_t start = 0; start + width <= cells.size(); start += width) {
    std::size_t last = width;
    while (last > 0 && cells[start + last - 1].glyph == U' ') --last;
    std::string line;
    for (std::size_t c = 0; c < last; ++c) appendUtf8(line, cells[start + c].glyph);
    lines.push_back(line);
  }
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  std::string all;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) all += '\n';
    all += lines[i];
  }
  return all;
}

// Searches row by row, so text that wraps onto the next row isn't found, nor are blanks at the end
// of a row, which rowText drops.
bool Screen::contains(std::string_view utf8) const {
  for (int row = 1; row <= rows_; ++row) {
    if (rowText(row).find(utf8) != std::string::npos) return true;
  }
  return false;
}

int Screen::cursorRow() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(state_->terminal), &position);
  return position.row + 1;
}

int Screen::cursorColumn() const {
  VTermPos position;
  vterm_state_get_cursorpos(vterm_obtain_state(state_->terminal), &position);
  return position.col + 1;
}

bool Screen::cursorVisible() const { return state_->cursorVisible; }

int Screen::scrolls() const { return state_->scrolls; }

const std::vector<std::string>& Screen::unrecognised() const { return state_->unrecognised; }

// Compares by index, so both screens should have the same width; cells beyond the shorter list
// aren't counted. A reversed blank in default colours equals a plain one, but with foreground 1
// its background becomes 1 and it counts.
long Screen::changedCells(const Cells& before, const Cells& after) {
  long changed = 0;
  for (std::size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
    if (!(lookOf(before[i]) == lookOf(after[i]))) ++changed;
  }
  return changed;
}

}  // namespace emulator
