/*
 * Reaches the mouse driver through software interrupt 33h. The small operations load a function
 * number and go through mouse_call, which finds out on its first use whether a driver answers and
 * from then on returns at once if none does. That verdict, the last button word and the driver's
 * registers are kept between calls, until reset_mouse_module clears them.
 */
#include "mouse/mouse.h"

#include "console/console.h"
#include "pc/machine.h"

namespace morvo {

int16 mouse_decided = false_flag;
int16 mouse_present = false_flag;

namespace {

constexpr int max_interrupt = 255;
constexpr int mouse_interrupt = 0x33;
// The interrupt 33h vector in the interrupt vector table.
constexpr int vector_table_segment = 0;
// A vector takes four bytes, so interrupt 33h starts at 33h * 4 = CCh, with the offset before the
// segment.
constexpr int vector_offset_low = 0xCC;
constexpr int vector_offset_high = 0xCD;
constexpr int vector_segment_low = 0xCE;
constexpr int vector_segment_high = 0xCF;
constexpr int opcode_iret = 207;

constexpr int16 function_reset = 0;
constexpr int16 function_show = 1;
constexpr int16 function_hide = 2;
constexpr int16 function_position = 3;
constexpr int16 function_horizontal_range = 7;
constexpr int16 function_vertical_range = 8;
constexpr int left_button_bit = 0x1;
constexpr int right_button_bit = 0x2;

// Passed to the driver as bx and overwritten by its answer. When mouse_call returns early it keeps
// its old value, which is 0 if no driver was ever reached.
int16 button_word = 0;
RegisterRecord driver_registers;

std::uint16_t word(int16 value) {
  return static_cast<std::uint16_t>(value);
}

int16 signed_word(std::uint16_t value) {
  return static_cast<int16>(value);
}

// Cells count from 1 and points from 0, so cell 1 gives point 0 and cell 3 gives twice the points
// of a cell.
int16 points(int cell) {
  return static_cast<int16>((cell - 1) * pc::points_per_cell);
}

// A zero vector, or one pointing at an interrupt return, means no driver.
bool driver_vector_empty() {
  // The low byte comes first in memory: bytes 34h and 12h make 1234h.
  const int offset = peek_byte(vector_table_segment, vector_offset_low) |
                     peek_byte(vector_table_segment, vector_offset_high) << 8;
  const int segment = peek_byte(vector_table_segment, vector_segment_low) |
                      peek_byte(vector_table_segment, vector_segment_high) << 8;
  if (segment == 0 && offset == 0) return true;
  return peek_byte(segment, offset) == opcode_iret;
}

}  // namespace

void call_interrupt(int& number, const RegisterRecord& in, RegisterRecord& out) {
  if (number < 0 || number > max_interrupt) {
    number = -1;
    return;
  }
  // The registers are copied into a local block before the call, which is what allows one record
  // to serve as both input and output. With a refused number the output record stays untouched.
  pc::Registers r{word(in.ax), word(in.bx), word(in.cx), word(in.dx),
                  word(in.bp), word(in.si), word(in.di), word(in.flags)};
  pc::raise_interrupt(static_cast<std::uint8_t>(number), r);
  out =
      RegisterRecord{signed_word(r.ax), signed_word(r.bx), signed_word(r.cx), signed_word(r.dx),
                     signed_word(r.bp), signed_word(r.si), signed_word(r.di), signed_word(r.flags)};
}

void mouse_call(int16& ax, int16& bx, int16& cx, int16& dx) {
  if (mouse_decided == false_flag && driver_vector_empty()) {
    mouse_present = false_flag;
    mouse_decided = true_flag;
  }
  // While the question is still open the call goes through, because its answer settles it below.
  if (mouse_present == false_flag && mouse_decided == true_flag) return;
  driver_registers.ax = ax;
  driver_registers.bx = bx;
  driver_registers.cx = cx;
  driver_registers.dx = dx;
  int number = mouse_interrupt;
  // The same record goes in and out, so bp, si, di and flags carry over from one mouse call to the
  // next.
  call_interrupt(number, driver_registers, driver_registers);
  ax = driver_registers.ax;
  bx = driver_registers.bx;
  cx = driver_registers.cx;
  dx = driver_registers.dx;
  if (mouse_decided == false_flag) {
    // The reset function returns 0 in ax when no mouse is installed. Other functions give no such
    // answer, so mouse_reset belongs before them.
    mouse_present = ax != 0 ? true_flag : false_flag;
    mouse_decided = true_flag;
  }
}

namespace {

void call_function(int16 function, int16 cx = 0, int16 dx = 0) {
  int16 ax = function, bx = 0;
  mouse_call(ax, bx, cx, dx);
}

}  // namespace

void mouse_reset() {
  call_function(function_reset);
}

void mouse_show() {
  call_function(function_show);
}

void mouse_hide() {
  call_function(function_hide);
}

void mouse_poll(int16& row, int16& column, int16& left_down, int16& right_down) {
  int16 ax = function_position, x = 0, y = 0;
  // Without a driver x and y stay 0, and the pointer reads as row 1, column 1.
  mouse_call(ax, button_word, x, y);
  // The cell that covers the point: points inside a cell never reach the
  // next row or column.
  row = static_cast<int16>(word(y) / pc::points_per_cell + 1);
  // Division drops the remainder: with 8 points to a cell, point 15 gives 15 / 8 + 1 = 2. The
  // unsigned view keeps large coordinates from turning negative.
  column = static_cast<int16>(word(x) / pc::points_per_cell + 1);
  left_down = (button_word & left_button_bit) ? true_flag : false_flag;
  right_down = (button_word & right_button_bit) ? true_flag : false_flag;
}

void mouse_set_limits(int top, int left, int bottom, int right) {
  // The right and bottom limits are the first points of their cells, which mouse_poll still turns
  // into those same cells.
  call_function(function_horizontal_range, points(left), points(right));
  call_function(function_vertical_range, points(top), points(bottom));
}

void reset_mouse_module() {
  mouse_decided = false_flag;
  mouse_present = false_flag;
  button_word = 0;
  driver_registers = RegisterRecord{};
}

}  // namespace morvo
