/*
 * Draws the PC's text screen on a terminal by sending only what differs from what is already
 * there. capture_frame turns display memory, mouse pointer and cursor into a frame; render_frame
 * compares that with the cells remembered in RenderState and appends the needed bytes to the
 * caller's buffer. RenderState also follows the terminal's cursor position and colours, so code
 * that sends bytes changing either must record it there, or later moves and colour changes will be
 * wrong. After forget_screen the next frame clears the terminal and draws every cell again.
 */
#include "pc/terminal_renderer.h"

#include <algorithm>
#include <string_view>

#include "pc/cp437.h"

namespace morvo::pc {
namespace {

constexpr std::string_view csi = "\x1b[";
// Colours are reset before the erase because many terminals fill erased cells with the current
// background.
constexpr std::string_view sgr_reset_clear = "\x1b[0m\x1b[H\x1b[2J";  // SGR 0, home, ED 2
constexpr std::string_view sync_begin = "\x1b[?2026h";
constexpr std::string_view sync_end = "\x1b[?2026l";
constexpr std::string_view cursor_hide = "\x1b[?25l";  // DECTCEM
constexpr std::string_view cursor_show = "\x1b[?25h";
constexpr std::string_view shape_block = "\x1b[1 q";      // DECSCUSR blinking block
constexpr std::string_view shape_underline = "\x1b[3 q";  // DECSCUSR blinking underline
// The tracked column after a write to column 80. An 80-column terminal without autowrap keeps its
// real cursor on column 80, while a wider one moves on.
constexpr int past_last_column = screen_columns + 1;
constexpr std::uint8_t pointer_mask = 0x77;  // the driver's default text pointer
constexpr int block_lines = 4;               // a cursor this tall shows as a block
// Unchanged cells rewritten rather than jumped over, at most.
constexpr int bridge_limit = 8;

// VGA's 16 text colours.
constexpr std::array<std::uint32_t, 16> vga_rgb = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Digits are found last first and then copied out in reverse; the do loop makes 0 give one digit.
// n must not be negative, since its remainders would not map to digits.
void append_number(std::string& out, int n) {
  char buf[12];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out += buf[--len];
}

// PC colours are IRGB with blue in bit 0; ANSI puts red there.
int ansi_index(int pc_colour) {
  // Bits 0 and 2 change places while green and intensity stay: PC colour 1 becomes 4, and 14
  // (1110) becomes 11 (1011).
  return (pc_colour & 0x8) | ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// Appends bare SGR parameters, without the introducer or the final 'm', so that set_colours can
// join both colours in one sequence.
void append_colour(std::string& out, const RenderState& s, int colour, bool background) {
  if (s.truecolor) {
    const std::uint32_t rgb = vga_rgb[colour];
    out += background ? "48;2;" : "38;2;";
    append_number(out, static_cast<int>(rgb >> 16));
    out += ';';
    append_number(out, static_cast<int>((rgb >> 8) & 0xFF));
    out += ';';
    append_number(out, static_cast<int>(rgb & 0xFF));
    return;
  }
  const int ansi = ansi_index(colour);
  // Bright colours have their own SGR ranges: PC colour 12 is ANSI 9, which as a foreground gives
  // 90 + 1 = 91.
  const int base = background ? (ansi & 8 ? 100 : 40) : (ansi & 8 ? 90 : 30);
  append_number(out, base + (ansi & 7));
}

void set_colours(RenderState& s, std::uint8_t attribute, std::string& out) {
  const int fg = attribute & 0x0F;
  const int bg = attribute >> 4;  // bit 7 shows as a bright background
  // After forget_screen both remembered colours are -1, which equals no PC colour, so the first
  // cell sends both.
  if (fg == s.foreground && bg == s.background) return;
  out += csi;
  if (fg != s.foreground) append_colour(out, s, fg, false);
  if (fg != s.foreground && bg != s.background) out += ';';
  if (bg != s.background) append_colour(out, s, bg, true);
  out += 'm';
  s.foreground = fg;
  s.background = bg;
}

void append_move(std::string& out, std::string_view prefix, int n, char final) {
  out += prefix;
  append_number(out, n);
  out += final;
}

// The shortest sequence that moves the cursor from where the state says to
// (row, column).
std::string move_bytes(const RenderState& s, int row, int column) {
  std::string best = "\x1b[";
  if (row == 1 && column == 1) {
    best += 'H';
  } else {
    append_number(best, row);
    if (column != 1) {
      best += ';';
      append_number(best, column);
    }
    best += 'H';
  }
  // Row 0 means the position is unknown, and only the absolute move works from there.
  if (s.row == 0) return best;
  auto consider = [&](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (column == 1 && row == s.row) consider("\r");
  if (column == 1 && row == s.row + 1) consider("\r\n");
  if (row == s.row) {
    std::string cha;
    append_move(cha, csi, column, 'G');
    consider(cha);
    // From column 9 to 12, CHA takes five bytes (ESC [ 1 2 G) and CUF four (ESC [ 3 C), so CUF
    // wins. A step of one leaves the count out.
    if (s.column < column && s.column != past_last_column) {
      std::string cuf(csi);
      if (column - s.column > 1) append_number(cuf, column - s.column);
      cuf += 'C';
      consider(cuf);
    }
  }
  return best;
}

// The cursor must already stand on the cell at index: nothing here moves it there. The tracked
// column may end at past_last_column.
void put_cell(RenderState& s, int index, ScreenCell cell, std::string& out) {
  set_colours(s, static_cast<std::uint8_t>(cell >> 8), out);
  append_glyph(out, static_cast<std::uint8_t>(cell & 0xFF));
  s.shown[index] = cell;
  ++s.column;
}

// UTF-8 length of the glyph; three bytes suffice because every code page 437 character lies below
// U+10000.
std::size_t glyph_size(std::uint8_t ch) {
  const char32_t u = cp437_unicode[ch];
  return u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
}

// Whether rewriting the unchanged cells between the cursor and `column` is
// shorter than jumping, without a colour change.
bool bridge_is_shorter(const RenderState& s, const ScreenFrame& frame, int row, int column,
                       std::size_t jump_size) {
  if (s.row != row || s.column >= column || column - s.column > bridge_limit) return false;
  std::size_t size = 0;
  for (int c = s.column; c < column; ++c) {
    const ScreenCell cell = frame.cells[(row - 1) * screen_columns + (c - 1)];
    // A cell in other colours would need an SGR sequence there and another to change back, so the
    // jump is taken.
    if ((cell >> 8 & 0x0F) != s.foreground || (cell >> 12) != s.background) return false;
    size += glyph_size(static_cast<std::uint8_t>(cell & 0xFF));
  }
  // Three ASCII cells cost 3 bytes against 4 for ESC [ 3 C and are rewritten; four cells only tie,
  // so the cursor jumps.
  return size < jump_size;
}

void move_to(RenderState& s, const ScreenFrame& frame, int row, int column, std::string& out) {
  if (s.row == row && s.column == column) return;
  const std::string jump = move_bytes(s, row, column);
  if (bridge_is_shorter(s, frame, row, column, jump.size())) {
    while (s.column < column) {
      const int index = (row - 1) * screen_columns + (s.column - 1);
      put_cell(s, index, frame.cells[index], out);
    }
    return;
  }
  out += jump;
  s.row = row;
  s.column = column;
}

// After the cell at `index` was written: repeats it over the cells that
// follow it on the row and are to hold the same, when REP is shorter than
// writing them. Returns the cells repeated.
int repeat_run(RenderState& s, const ScreenFrame& frame, int index, std::string& out) {
  const ScreenCell cell = frame.cells[index];
  const int row_end = (index / screen_columns + 1) * screen_columns;
  int last_changed = index;
  // The scan runs over all equal cells, but the count stops at the last one that needs writing, so
  // cells already right at the end of the run cost nothing.
  for (int i = index + 1; i < row_end && frame.cells[i] == cell; ++i)
    if (!s.known || s.shown[i] != cell) last_changed = i;
  const int count = last_changed - index;
  std::string rep(csi);
  append_number(rep, count);
  rep += 'b';
  // Four more ASCII cells tie with the 4 bytes of ESC [ 4 b and are written plainly; five use REP.
  // A three-byte line glyph gains from two repeats on (6 bytes against 4).
  if (count == 0 || rep.size() >= count * glyph_size(static_cast<std::uint8_t>(cell & 0xFF)))
    return 0;
  out += rep;
  for (int i = index + 1; i <= last_changed; ++i) s.shown[i] = cell;
  s.column += count;
  return count;
}

// Must come after the cells, because drawing them moves the terminal's cursor. A hidden cursor is
// left wherever drawing ended.
void render_cursor(RenderState& s, const ScreenFrame& frame, std::string& out) {
  const Cursor& c = frame.cursor;
  const bool on_screen =
      c.row >= 1 && c.row <= screen_rows && c.column >= 1 && c.column <= screen_columns;
  const int visible = c.visible && on_screen ? 1 : 0;
  // Shape and place are settled before the cursor is shown, so it does not appear at an old
  // position first.
  if (visible) {
    const CursorShape shape = cursor_shape(c.start_line, c.stop_line);
    if (shape != s.shape) {
      out += shape == CursorShape::block ? shape_block : shape_underline;
      s.shape = shape;
    }
    move_to(s, frame, c.row, c.column, out);
  }
  // The forgotten state -1 matches neither 0 nor 1, so the first frame afterwards states the
  // visibility outright.
  if (visible != s.cursor_visible) {
    out += visible ? cursor_show : cursor_hide;
    s.cursor_visible = visible;
  }
}

}  // namespace

// Both lines count: 6 to 7 is two lines high and shows as an underline, 0 to 7 is eight and shows
// as a block. A start below the stop line also gives an underline.
CursorShape cursor_shape(int start_line, int stop_line) {
  return stop_line - start_line + 1 >= block_lines ? CursorShape::block : CursorShape::underline;
}

void append_glyph(std::string& out, std::uint8_t ch) {
  const char32_t u = cp437_unicode[ch];
  append_utf8(out, u == 0x00A0 ? U' ' : u);
}

ScreenFrame capture_frame(const Machine& pc, bool pointer) {
  ScreenFrame frame;
  for (int i = 0; i < screen_cells; ++i) {
    std::uint8_t ch = pc.display[i * 2];
    // Both codes are blank on a PC screen; storing them as spaces keeps a swap between blanks from
    // counting as a change.
    if (ch == 0 || ch == 0xFF) ch = ' ';
    frame.cells[i] = make_cell(ch, pc.display[i * 2 + 1]);
  }
  if (pointer) {
    const int column = std::clamp(pc.mouse.x / points_per_cell, 0, screen_columns - 1);
    const int row = std::clamp(pc.mouse.y / points_per_cell, 0, screen_rows - 1);
    ScreenCell& cell = frame.cells[row * screen_columns + column];
    // Flips the three low bits of both colours and leaves the character alone: attribute 0x07
    // becomes 0x70.
    cell = static_cast<ScreenCell>(cell ^ (pointer_mask << 8));
  }
  frame.cursor = pc.cursor;
  return frame;
}

void render_frame(RenderState& s, const ScreenFrame& frame, std::string& out) {
  const std::size_t start = out.size();
  if (s.synchronized) out += sync_begin;
  const std::size_t body = out.size();
  if (!s.known) {
    out += sgr_reset_clear;
    s.row = 1;
    s.column = 1;
    s.foreground = s.background = -1;
  }
  for (int row = 1; row <= screen_rows; ++row) {
    for (int column = 1; column <= screen_columns; ++column) {
      const int index = (row - 1) * screen_columns + (column - 1);
      if (s.known && s.shown[index] == frame.cells[index]) continue;
      move_to(s, frame, row, column, out);
      put_cell(s, index, frame.cells[index], out);
      // Only the repeats are added, since the loop's own increment steps past the cell just put.
      if (s.repeat) column += repeat_run(s, frame, index, out);
    }
  }
  // Set only after the loop: until then s.shown may hold stale cells, and both the skip test above
  // and repeat_run rely on known to ignore them.
  s.known = true;
  render_cursor(s, frame, out);
  // Measured from body, as sync_begin alone is no change. Taking it back leaves out at its old
  // size, by which TerminalFrontEnd::render tells that no frame was drawn.
  if (out.size() == body) {
    out.resize(start);  // nothing changed: nothing sent
    return;
  }
  if (s.synchronized) out += sync_end;
}

// Drops what is believed about the screen's contents, but keeps truecolor, repeat and
// synchronized, which describe the terminal itself.
void forget_screen(RenderState& s) {
  s.known = false;
  s.row = s.column = 0;
  s.foreground = s.background = -1;
  s.cursor_visible = -1;
  s.shape = CursorShape::unknown;
}

void render_size_notice(RenderState& s, int columns, int rows, std::string& out) {
  forget_screen(s);
  std::string notice = "Terminal too small: 80x25 needed, now ";
  append_number(notice, columns);
  notice += 'x';
  append_number(notice, rows);
  out += sgr_reset_clear;
  out += cursor_hide;
  // The notice is plain ASCII, so one byte is one column and the cut keeps it within the
  // terminal's width.
  out += notice.substr(0, static_cast<std::size_t>(std::max(columns, 1)));
  s.row = 0;
}

}  // namespace morvo::pc
