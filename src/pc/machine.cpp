/*
 * Holds the one emulated machine and answers the program's interrupts, memory reads and key
 * requests from it. raise_interrupt picks a service by number, and the service takes its function
 * and arguments from the register block and leaves its answers there. Requests for a key, the
 * shift state or the mouse state poll the front-end first and read the machine afterwards, so
 * input that the front-end delivers during the poll is already in the answer. A run starts with
 * reset_machine, which sets up the display, directory and front-end that the rest relies on.
 */
#include "pc/machine.h"

#include <algorithm>

#include "pc/dos.h"
#include "pc/front_end.h"

namespace morvo::pc {
namespace {

Machine the_machine;
std::array<std::uint8_t, 1024> vector_table{};

// Where the mouse driver's entry point lives in the emulated memory.
constexpr std::uint16_t driver_segment = 0xF000;
constexpr std::uint16_t driver_offset = 0xE000;
// A program can peek at the byte the mouse vector points to: an interrupt return there means no
// driver, another opcode means there is code to call.
constexpr std::uint8_t opcode_iret = 0xCF;
constexpr std::uint8_t opcode_push_bp = 0x55;
constexpr std::uint8_t mouse_vector = 0x33;
constexpr std::uint8_t blank_attribute = 0x07;

void poll_front_end(PollKind kind) {
  if (the_machine.front_end) the_machine.front_end->poll(the_machine, kind);
}

void record_sound(Sound sound) {
  // Stored before the front-end is told, so its handler finds the sound as the last entry.
  the_machine.sounds.push_back(sound);
  if (the_machine.front_end) the_machine.front_end->sound(the_machine, sound);
}

// Real-mode addressing, segment times 16 plus offset, wrapped at 1 MB: B800:0000 gives 0xB8000 and
// FFFF:0010 gives 0.
std::uint32_t linear(std::uint16_t segment, std::uint16_t offset) {
  return (static_cast<std::uint32_t>(segment) * 16 + offset) & 0xFFFFF;
}

// A vector takes four bytes, offset before segment and low byte first. Vector 0x33 starts at byte
// 204 and holds 00 E0 00 F0 for the driver's entry.
void set_vector(std::uint8_t number, std::uint16_t segment, std::uint16_t offset) {
  const std::size_t at = number * 4u;
  vector_table[at] = offset & 0xFF;
  vector_table[at + 1] = offset >> 8;
  vector_table[at + 2] = segment & 0xFF;
  vector_table[at + 3] = segment >> 8;
}

std::uint8_t low(std::uint16_t word) {
  return word & 0xFF;
}
std::uint8_t high(std::uint16_t word) {
  return word >> 8;
}

// Corners are 0-based and inclusive; scroll_window has already cut them to the screen.
void fill_cells(int top, int left, int bottom, int right, std::uint8_t attribute) {
  for (int r = top; r <= bottom; ++r) {
    for (int c = left; c <= right; ++c) {
      const std::size_t at = (r * screen_columns + c) * 2u;
      the_machine.display[at] = ' ';
      the_machine.display[at + 1] = attribute;
    }
  }
}

void copy_row(int from, int to, int left, int right) {
  auto& d = the_machine.display;
  const std::size_t width = (right - left + 1) * 2u;
  std::copy_n(d.begin() + (from * screen_columns + left) * 2, width,
              d.begin() + (to * screen_columns + left) * 2);
}

// Video service functions 6 and 7; corners are 0-based.
void scroll_window(bool up, const Registers& r) {
  int top = high(r.cx), left = low(r.cx), bottom = high(r.dx), right = low(r.dx);
  bottom = std::min(bottom, screen_rows - 1);
  right = std::min(right, screen_columns - 1);
  // Only bottom and right were cut back, so this also catches a window that starts off the screen:
  // top 30 is greater than bottom 24.
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  const int lines = low(r.ax);
  const std::uint8_t attribute = high(r.bx);
  // Zero lines is the request to clear the window, and a count of the full height or more leaves
  // no row to keep.
  if (lines == 0 || lines >= height) {
    fill_cells(top, left, bottom, right, attribute);
    return;
  }
  if (up) {
    // Goes from the top down so that a row is copied before it is overwritten. With rows 0 to 4
    // and 2 lines, rows 2, 3 and 4 move to 0, 1 and 2, then 3 and 4 are blanked.
    for (int row = top; row <= bottom - lines; ++row) copy_row(row + lines, row, left, right);
    fill_cells(bottom - lines + 1, left, bottom, right, attribute);
  } else {
    // Scrolling down needs the opposite order, bottom row first, for the same reason.
    for (int row = bottom; row >= top + lines; --row) copy_row(row - lines, row, left, right);
    fill_cells(top, left, top + lines - 1, right, attribute);
  }
}

void video_service(Registers& r) {
  auto& cursor = the_machine.cursor;
  switch (high(r.ax)) {
    case 0x01:  // cursor shape; bit 5 of the start line hides it
      cursor.visible = (high(r.cx) & 0x20) == 0;
      cursor.start_line = high(r.cx) & 0x1F;
      cursor.stop_line = low(r.cx) & 0x1F;
      break;
    case 0x02:  // cursor position
      // Registers count rows and columns from 0, Cursor from 1.
      cursor.row = high(r.dx) + 1;
      cursor.column = low(r.dx) + 1;
      break;
    case 0x03:
      // Turns the position back to 0-based: row 5, column 10 is returned as 0x0409.
      r.dx = static_cast<std::uint16_t>(((cursor.row - 1) << 8) | (cursor.column - 1));
      r.cx = static_cast<std::uint16_t>((cursor.start_line << 8) | cursor.stop_line);
      break;
    case 0x06:
    case 0x07:
      scroll_window(high(r.ax) == 0x06, r);
      break;
    case 0x0F:  // current mode
      r.ax = static_cast<std::uint16_t>((screen_columns << 8) | the_machine.video_mode);
      // The high byte is the display page, here 0; the caller's low byte is kept.
      r.bx &= 0x00FF;
      break;
    default:
      break;
  }
}

void keyboard_service(Registers& r) {
  switch (high(r.ax)) {
    case 0x02:
      // Goes through read_shift_state so that the front-end gets its poll. Only the low byte of ax
      // changes.
      r.ax = (r.ax & 0xFF00) | read_shift_state();
      break;
    default:
      break;
  }
}

void clamp_pointer() {
  auto& m = the_machine.mouse;
  m.x = std::clamp(m.x, m.min_x, m.max_x);
  m.y = std::clamp(m.y, m.min_y, m.max_y);
}

// Limits are signed, so 0xFFFF counts as -1 and becomes 0, and a reversed pair is swapped. This
// keeps the low limit from passing the high one, which std::clamp in clamp_pointer requires.
void set_range(int& low_limit, int& high_limit, std::uint16_t a, std::uint16_t b, int size) {
  int lo = static_cast<std::int16_t>(a), hi = static_cast<std::int16_t>(b);
  if (lo > hi) std::swap(lo, hi);
  low_limit = std::clamp(lo, 0, size - 1);
  high_limit = std::clamp(hi, 0, size - 1);
}

// Restores pointer, limits and visibility, but keeps the setup, the buttons and the call count.
void reset_driver() {
  auto& m = the_machine.mouse;
  m.visibility = -1;
  m.x = mouse_points_x / 2;
  m.y = mouse_points_y / 2;
  m.min_x = 0;
  m.max_x = mouse_points_x - 1;
  m.min_y = 0;
  m.max_y = mouse_points_y - 1;
}

void mouse_service(Registers& r) {
  auto& m = the_machine.mouse;
  // Counted before the silent check, so calls that get no real answer count too.
  ++m.calls;
  if (m.setup == MouseSetup::silent) {
    r.ax = 0;  // answers nothing, the reset included
    return;
  }
  switch (r.ax) {
    case 0x00:
      reset_driver();
      r.ax = 0xFFFF;
      r.bx = 2;
      break;
    case 0x01:
      // Visibility never rises above 0, and hides add up: after two hides from 0 it is -2, and one
      // show brings it only to -1, still hidden.
      m.visibility = std::min(m.visibility + 1, 0);
      break;
    case 0x02:
      --m.visibility;
      break;
    case 0x03:
      poll_front_end(PollKind::mouse);
      r.bx = m.buttons;
      r.cx = static_cast<std::uint16_t>(m.x);
      r.dx = static_cast<std::uint16_t>(m.y);
      break;
    case 0x04:
      m.x = static_cast<std::int16_t>(r.cx);
      m.y = static_cast<std::int16_t>(r.dx);
      clamp_pointer();
      break;
    case 0x07:
      set_range(m.min_x, m.max_x, r.cx, r.dx, mouse_points_x);
      clamp_pointer();
      break;
    case 0x08:
      set_range(m.min_y, m.max_y, r.cx, r.dx, mouse_points_y);
      clamp_pointer();
      break;
    default:
      break;
  }
}

}  // namespace

Machine& machine() {
  return the_machine;
}

void reset_machine(const MachineSetup& setup) {
  // Must come before the assignment below, which would overwrite the descriptors while they are
  // still open.
  dos_close_all();
  the_machine = Machine{};
  for (std::size_t i = 0; i < display_bytes; i += 2) {
    the_machine.display[i] = ' ';
    the_machine.display[i + 1] = blank_attribute;
  }
  the_machine.video_mode = setup.video_mode;
  the_machine.mouse.setup = setup.mouse;
  the_machine.dos.directory = setup.directory;
  the_machine.dos.command_tail = setup.command_tail;
  the_machine.front_end = setup.front_end;
  // A zero vector is how a program recognises an absent driver; the other setups, iret_vector
  // included, point at the entry address.
  vector_table.fill(0);
  if (setup.mouse != MouseSetup::absent) set_vector(mouse_vector, driver_segment, driver_offset);
}

std::uint16_t active_video_segment() {
  return the_machine.video_mode == mono_text_mode ? mono_text_segment : colour_text_segment;
}

std::uint8_t* video_memory(std::uint16_t segment) {
  return segment == active_video_segment() ? the_machine.display.data() : nullptr;
}

std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset) {
  const std::uint32_t at = linear(segment, offset);
  // Addresses are compared in linear form, so different segment and offset pairs for one place
  // read the same byte.
  if (at < vector_table.size()) return vector_table[at];
  const std::uint32_t display_start = linear(active_video_segment(), 0);
  if (at >= display_start && at < display_start + display_bytes)
    return the_machine.display[at - display_start];
  if (at == linear(driver_segment, driver_offset) && the_machine.mouse.setup != MouseSetup::absent)
    return the_machine.mouse.setup == MouseSetup::iret_vector ? opcode_iret : opcode_push_bp;
  return 0;
}

bool raise_interrupt(std::uint8_t number, Registers& registers) {
  switch (number) {
    case 0x10:
      video_service(registers);
      return true;
    case 0x16:
      keyboard_service(registers);
      return true;
    case 0x33:
      // A silent driver does not count as installed, yet the call must reach it so that it can
      // answer with 0. For absent and iret_vector the interrupt is not served.
      if (!mouse_driver_installed() && the_machine.mouse.setup != MouseSetup::silent) return false;
      mouse_service(registers);
      return true;
    default:
      return false;
  }
}

std::string take_key() {
  // Polling before the empty test lets a key pushed during the poll be returned by this same call.
  poll_front_end(PollKind::keyboard);
  if (the_machine.key_buffer.empty()) return "";
  std::string key = std::move(the_machine.key_buffer.front());
  the_machine.key_buffer.pop_front();
  return key;
}

std::uint8_t read_shift_state() {
  poll_front_end(PollKind::shift_state);
  return the_machine.shift_state;
}

void sound_bell() {
  record_sound(Sound{0, 0});
}
void sound_tone(double frequency_hz, double ticks) {
  record_sound(Sound{frequency_hz, ticks});
}

void push_key(std::string key) {
  the_machine.key_buffer.push_back(std::move(key));
}

void set_shift_bits(std::uint8_t bits, bool down) {
  if (down) {
    the_machine.shift_state |= bits;
  } else {
    the_machine.shift_state &= static_cast<std::uint8_t>(~bits);
  }
}

void press_insert() {
  // Insert is a toggle, flipped by each press, whereas set_shift_bits sets or clears bits as told.
  the_machine.shift_state ^= shift_insert;
  push_key(std::string(1, '\0') + 'R');
}

bool mouse_driver_installed() {
  const auto setup = the_machine.mouse.setup;
  return setup == MouseSetup::present;
}

void move_mouse_points(int x, int y) {
  if (!mouse_driver_installed()) return;
  the_machine.mouse.x = x;
  the_machine.mouse.y = y;
  clamp_pointer();
}

void move_mouse_cell(int row, int column) {
  // Aims at the top left point of the cell: row 3, column 5 gives x 32, y 16.
  move_mouse_points((column - 1) * points_per_cell, (row - 1) * points_per_cell);
}

void set_mouse_buttons(std::uint16_t buttons) {
  // Keeps only the left and right button bits.
  if (mouse_driver_installed()) the_machine.mouse.buttons = buttons & 0x3;
}

std::uint8_t cell_char(int row, int column) {
  // A cell is two bytes, character then attribute: row 2, column 3 starts at (80 + 2) * 2 = 164.
  return the_machine.display[((row - 1) * screen_columns + (column - 1)) * 2];
}

std::uint8_t cell_attribute(int row, int column) {
  return the_machine.display[((row - 1) * screen_columns + (column - 1)) * 2 + 1];
}

}  // namespace morvo::pc
