// The renderer checked by a real terminal emulator: random sequences of
// screen changes drawn through a pseudo-terminal into libvterm must show,
// cell by cell, the glyphs and colours of the display memory.
#include <gtest/gtest.h>
#include <vterm.h>

#include <memory>
#include <random>
#include <string>

#include "pc/cp437.h"
#include "pc/machine.h"
#include "pc/terminal_front_end.h"
#include "pc/terminal_pty.h"

namespace morvo::pc {
namespace {

using testing::PtyTerminal;

constexpr int terminal_columns = 100;  // larger than the PC screen: nothing may show around it
constexpr int terminal_rows = 30;

// Indexed by the PC colour number, whose low three bits are blue, green and red and whose bit 3
// means bright. Only the true-colour runs compare against it.
constexpr std::uint32_t vga_rgb[16] = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Swaps bits 0 and 2, because the PC counts blue as 1 and red as 4 while ANSI counts them the
// other way round; green and bright keep their places. PC 1 gives 4, and PC 14 (8+4+2) gives 8+2+1
// = 11.
int ansi_of(int pc_colour) {
  return (pc_colour & 8) | ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

// Owns one libvterm terminal that interprets the bytes fed to it. cell takes 1-based rows and
// columns like the PC screen, while cursor returns libvterm's own 0-based position. libvterm holds
// a pointer to this object for its callbacks, so an Emulator must stay where it was built.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(terminal_rows, terminal_columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    callbacks_.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
      auto* e = static_cast<Emulator*>(self);
      if (prop == VTERM_PROP_CURSORVISIBLE) e->cursor_visible = value->boolean;
      if (prop == VTERM_PROP_CURSORSHAPE) e->cursor_shape = value->number;
      // libvterm stores the new property value only when the callback returns nonzero.
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    // Without this libvterm has no second buffer, and a switch to the alternate screen would not
    // show in the cells.
    vterm_screen_enable_altscreen(screen_, 1);
    // The reset follows the callback set-up so that the starting cursor visibility and shape it
    // reports reach the two public fields.
    vterm_screen_reset(screen_, 1);
  }
  void feed(const std::string& bytes) { vterm_input_write(vt_.get(), bytes.data(), bytes.size()); }
  VTermScreenCell cell(int row, int column) const {
    VTermScreenCell c;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c;
  }
  VTermPos cursor() const {
    VTermPos pos;
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
  }
  bool cursor_visible = true;
  int cursor_shape = 0;

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  // A member rather than a local of the constructor, because libvterm keeps the pointer to this
  // table and does not copy it.
  VTermScreenCallbacks callbacks_{};
};

std::string colour_name(const VTermColor& c) {
  if (VTERM_COLOR_IS_INDEXED(&c)) return "index " + std::to_string(c.indexed.idx);
  if (VTERM_COLOR_IS_RGB(&c)) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.rgb.red, c.rgb.green, c.rgb.blue);
    return buf;
  }
  return "default";
}

// Must spell colours exactly as colour_name does, since compare matches the two as strings. PC
// colour 1 is "index 4" in sixteen colours and "#0000AA" in true colour.
std::string expected_colour(int pc_colour, bool truecolor) {
  if (!truecolor) return "index " + std::to_string(ansi_of(pc_colour));
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%06X", vga_rgb[pc_colour]);
  return buf;
}

// Compares every cell; returns the first difference, or "".
std::string compare(const Emulator& emulator, bool truecolor) {
  const Machine& pc = machine();
  // Walks the whole terminal, not just the PC screen, so that output spilling past the right or
  // bottom edge is found. Out there only the characters are checked, not the colours.
  for (int r = 1; r <= terminal_rows; ++r) {
    for (int c = 1; c <= terminal_columns; ++c) {
      const VTermScreenCell cell = emulator.cell(r, c);
      // libvterm reports an erased cell as character 0, which looks the same as a space.
      const char32_t shown = cell.chars[0] == 0 ? U' ' : cell.chars[0];
      const std::string at = "row " + std::to_string(r) + " column " + std::to_string(c);
      if (r > screen_rows || c > screen_columns) {
        if (shown != U' ') return at + ": stale character outside the PC screen";
        continue;
      }
      // Each cell is a character byte followed by its attribute byte. With 80 columns, row 2
      // column 3 is at (80 + 2) * 2 = 164, its attribute at 165.
      const std::uint8_t ch = pc.display[((r - 1) * screen_columns + (c - 1)) * 2];
      const std::uint8_t attribute = pc.display[((r - 1) * screen_columns + (c - 1)) * 2 + 1];
      // Codes 0 and 0xFF count as blanks here, whatever the table holds for them.
      const char32_t glyph = (ch == 0 || ch == 0xFF) ? U' ' : cp437_unicode[ch];
      if (shown != glyph)
        return at + ": glyph U+" + std::to_string(shown) + " for code " + std::to_string(ch);
      if (colour_name(cell.fg) != expected_colour(attribute & 15, truecolor))
        return at + ": foreground " + colour_name(cell.fg) + " for attribute " +
               std::to_string(attribute);
      // All four high bits are background colour, so bit 7 means a bright background, not
      // blinking. Attribute 0x9E expects foreground 14 on background 9, which are ANSI 11 and 12.
      if (colour_name(cell.bg) != expected_colour(attribute >> 4, truecolor))
        return at + ": background " + colour_name(cell.bg) + " for attribute " +
               std::to_string(attribute);
    }
  }
  const Cursor& cursor = pc.cursor;
  if (emulator.cursor_visible != cursor.visible) return "cursor visibility";
  // A hidden cursor may be left anywhere and in any shape, so those are compared only while it
  // shows.
  if (cursor.visible) {
    const VTermPos pos = emulator.cursor();
    if (pos.row != cursor.row - 1 || pos.col != cursor.column - 1) return "cursor position";
    const int shape = cursor.stop_line - cursor.start_line >= 3 ? VTERM_PROP_CURSORSHAPE_BLOCK
                                                                : VTERM_PROP_CURSORSHAPE_UNDERLINE;
    if (emulator.cursor_shape != shape) return "cursor shape";
  }
  return "";
}

// Writes straight into the display memory with 1-based coordinates and no range check. Nothing is
// sent to the terminal here; the front-end has to find the change at its next poll.
void set_cell(int row, int column, std::uint8_t ch, std::uint8_t attribute) {
  const std::size_t at = ((row - 1) * screen_columns + (column - 1)) * 2u;
  machine().display[at] = ch;
  machine().display[at + 1] = attribute;
}

// One random change of the kinds the toolkit makes: single cells, filled
// boxes, runs of one character (frames, shades), moved areas, the cursor.
void random_change(std::mt19937& rng) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  switch (pick(0, 4)) {
    case 0:
      set_cell(pick(1, screen_rows), pick(1, screen_columns),
               static_cast<std::uint8_t>(pick(0, 255)), static_cast<std::uint8_t>(pick(0, 255)));
      break;
    case 1: {
      const int top = pick(1, screen_rows), left = pick(1, screen_columns);
      // Drawing the far corner from the near one upwards keeps the box on the screen and at least
      // one cell large.
      const int bottom = pick(top, screen_rows), right = pick(left, screen_columns);
      const auto ch = static_cast<std::uint8_t>(pick(0, 255));
      const auto attribute = static_cast<std::uint8_t>(pick(0, 255));
      for (int r = top; r <= bottom; ++r)
        for (int c = left; c <= right; ++c) set_cell(r, c, ch, attribute);
      break;
    }
    case 2: {
      const int row = pick(1, screen_rows), left = pick(1, screen_columns);
      const auto attribute = static_cast<std::uint8_t>(pick(0, 127));
      // About three cells in four get code 196, the rest a random code, so the row holds runs of
      // varying length broken by strays. That exercises the repeat sequence as well as the places
      // where a run must stop.
      for (int c = left; c <= screen_columns; ++c)
        set_cell(row, c, static_cast<std::uint8_t>(pick(0, 3) == 0 ? pick(0, 255) : 196),
                 attribute);
      break;
    }
    case 3: {
      const int from = pick(1, screen_rows), to = pick(1, screen_rows);
      auto& d = machine().display;
      // Copies characters and attributes together, two bytes for each column, so a whole row
      // changes at once.
      std::copy_n(d.begin() + (from - 1) * screen_columns * 2, screen_columns * 2,
                  d.begin() + (to - 1) * screen_columns * 2);
      break;
    }
    default: {
      Cursor& cursor = machine().cursor;
      cursor.row = pick(1, screen_rows);
      cursor.column = pick(1, screen_columns);
      cursor.visible = pick(0, 1) == 1;
      // With the stop line fixed at 7, these two start lines give the block and the underline that
      // compare tells apart.
      cursor.start_line = pick(0, 1) ? 6 : 0;
      cursor.stop_line = 7;
      break;
    }
  }
}

// The start-up probe's answers as libvterm gives them: the cursor report
// after the REP test, and device attributes.
std::string emulator_answer() {
  std::string answer;
  VTerm* vt = vterm_new(terminal_rows, terminal_columns);
  vterm_screen_reset(vterm_obtain_screen(vt), 1);
  vterm_output_set_callback(
      vt, [](const char* s, size_t n, void* a) { static_cast<std::string*>(a)->append(s, n); },
      &answer);
  // Home, print x, repeat it twice, ask for the cursor position, ask for device attributes. A
  // terminal that carries out the repeat has printed three characters and reports column 4; one
  // that ignores it reports column 2.
  const std::string probe = "\x1b[Hx\x1b[2b\x1b[6n\x1b[c";
  vterm_input_write(vt, probe.data(), probe.size());
  vterm_free(vt);
  return answer;
}

// Draws 300 frames of random changes and compares the emulator with the display memory after each
// one. The emulator is never reset between frames, so an error in a partial update stays visible
// to later comparisons too.
void check_random_session(bool truecolor, unsigned seed, bool emulator_answers) {
  // The pseudo-terminal gets its answer to the probe in advance, because the emulator is fed only
  // afterwards and cannot reply while the front-end is starting.
  PtyTerminal pty(terminal_columns, terminal_rows,
                  emulator_answers ? emulator_answer() : std::string(PtyTerminal::plain_answer));
  TerminalSetup setup;
  setup.in_fd = setup.out_fd = pty.slave();
  setup.probe_wait_ms = 2000;
  setup.max_idle_wait_ms = 0;
  setup.truecolor = truecolor;
  TerminalFrontEnd front_end(setup);
  MachineSetup machine_setup;
  machine_setup.front_end = &front_end;
  reset_machine(machine_setup);
  Emulator emulator;
  // Start from whatever the user's screen held.
  emulator.feed("\x1b[41mleft over\r\n\x1b[0mmore of the shell's screen");
  front_end.text_screen_selected(machine());
  EXPECT_EQ(front_end.repeats(), emulator_answers) << "REP found by the probe";
  std::mt19937 rng(seed);
  for (int frame = 0; frame < 300; ++frame) {
    // Several changes may pile up before one draw, and a frame with none must leave the picture as
    // it is.
    const int changes = std::uniform_int_distribution<int>(0, 4)(rng);
    for (int i = 0; i < changes; ++i) random_change(rng);
    take_key();  // a poll: the front-end draws
    emulator.feed(pty.take_output());
    const std::string difference = compare(emulator, truecolor);
    // Stops at the first difference, since later frames would build on a wrong picture. The seed
    // and frame in the message are enough to replay it.
    ASSERT_EQ(difference, "") << "seed " << seed << ", frame " << frame;
  }
  front_end.restore();
}

TEST(TerminalScreen, RandomChangesMatchInSixteenColours) {
  for (unsigned seed : {1u, 2u}) check_random_session(false, seed, false);
}

TEST(TerminalScreen, RandomChangesMatchWithRepeats) {
  for (unsigned seed : {3u, 4u}) check_random_session(false, seed, true);
}

// This run also has repeats on, so runs of one character are drawn with RGB colours too.
TEST(TerminalScreen, RandomChangesMatchInTrueColour) {
  check_random_session(true, 5u, true);
}

}  // namespace
}  // namespace morvo::pc
