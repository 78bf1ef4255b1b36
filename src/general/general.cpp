/*
 * Draws, saves and scrolls rectangles of the text screen and reads the shift state and Alt keys,
 * with rows and columns counted from 1. Rectangles that do not fit are ignored without a report.
 * Box drawing and scrolling hide the mouse pointer while they work; saving and restoring a
 * background leave that to the caller. Scrolling and the shift state go through BIOS interrupts
 * with a register record filled here.
 */
#include "general/general.h"

#include <iterator>
#include <utility>

#include "console/console.h"
#include "mouse/mouse.h"
#include "pc/machine.h"

namespace morvo {

// Three groups of three: top edge at 0, middle row at 3, bottom edge at 6, each as left, repeated
// and right character; print_box_row takes the group's offset.
const Text single_border = "\xDA\xC4\xBF\xB3 \xB3\xC0\xC4\xD9";

namespace {

constexpr int border_length = 9;
constexpr int first_box_row = 2;  // row 1 is the menu bar's
constexpr int colours_per_background = 8;
constexpr int keyboard_interrupt = 0x16;
constexpr int video_interrupt = 0x10;
constexpr int16 get_shift_state = 0x0200;
constexpr int scroll_up_function = 0x06;
constexpr int scroll_down_function = 0x07;
constexpr int byte_mask = 0xFF;
constexpr int max_bit = 7;

// Scan codes of the Alt key strings, matched to alt_characters by position.
constexpr unsigned char alt_scan_codes[] = {
    120, 121, 122, 123, 124, 125, 126, 127, 128, 129,  // 1 .. 0
    16,  17,  18,  19,  20,  21,  22,  23,  24,  25,   // Q .. P
    30,  31,  32,  33,  34,  35,  36,  37,  38,        // A .. L
    44,  45,  46,  47,  48,  49,  50,                  // Z .. M
    130, 131,                                          // - =
};
constexpr std::string_view alt_characters = "1234567890QWERTYUIOPASDFGHJKLZXCVBNM-=";
static_assert(std::size(alt_scan_codes) == alt_characters.size());

bool fits_screen(int top, int left, int bottom, int right) {
  return top >= 1 && bottom <= pc::screen_rows && left >= 1 && right <= pc::screen_columns;
}

// One edge row of a box: a corner, the repeated middle, the other corner.
void print_box_row(int row, int left, int width, std::string_view border, int first) {
  set_cursor(row, left);
  print_text(border.substr(first, 1));
  print_text(repeat_char(width - 2, border.substr(first + 1, 1)));
  print_text(border.substr(first + 2, 1));
}

// Packs a cell as the BIOS wants it, 0-based with the row in the high byte: row 3, column 10 gives
// 0x0209.
int16 corners(int row, int column) {
  return static_cast<int16>((row - 1) << 8 | (column - 1));
}

}  // namespace

void save_background(int top, int left, int bottom, int right, ScreenBox& box) {
  if (!fits_screen(top, left, bottom, right) || top > bottom || left > right) return;
  const int width = right - left + 1;
  const int height = bottom - top + 1;
  // Two bytes a cell plus four: 3 rows of 10 columns need 64. A refused rectangle leaves box as it
  // was.
  box = spaces(4 + 2 * width * height);
  copy_rect_out(top, left, bottom, right, box);
}

void restore_background(int top, int left, const ScreenBox& box) {
  if (top < 1 || top > pc::screen_rows || left < 1 || left > pc::screen_columns) return;
  copy_rect_in(top, left, box);
}

void draw_box(int top, int left, int bottom, int right, int foreground, int background,
              std::string_view border, int fill) {
  const std::string_view set =
      border.size() < border_length ? std::string_view(single_border) : border;
  // The smallest box is 3 by 3, one interior cell inside the border.
  if (right - 2 < left || bottom - 2 < top || left < 1 || top < first_box_row ||
      right > pc::screen_columns || bottom > pc::screen_rows)
    return;
  mouse_hide();
  const int width = right - left + 1;
  set_color(foreground, background);
  print_box_row(top, left, width, set, 0);
  print_box_row(bottom, left, width, set, 6);
  for (int row = top + 1; row < bottom; ++row) {
    // With fill 0 the two side characters are printed alone and the interior keeps its text.
    if (fill != 0) {
      print_box_row(row, left, width, set, 3);
    } else {
      set_cursor(row, left);
      print_text(set.substr(3, 1));
      set_cursor(row, right);
      print_text(set.substr(5, 1));
    }
  }
  set_cursor(top + 1, left + 1);
  mouse_show();
}

void scroll_area(int& top, int& left, int& bottom, int& right, int lines, int colour) {
  if (top > bottom) std::swap(top, bottom);
  if (left > right) std::swap(left, right);
  if (top < first_box_row || !fits_screen(top, left, bottom, right)) return;
  const int function = lines < 0 ? scroll_down_function : scroll_up_function;
  // A count of 0 makes the BIOS blank the whole area, and since the low byte alone is kept, 256
  // does the same.
  const int count = (lines < 0 ? -lines : lines) & byte_mask;
  // The second remainder brings negative colours into 0..7: -1 becomes 7, and 10 becomes 2.
  const int background =
      (colour % colours_per_background + colours_per_background) % colours_per_background;
  RegisterRecord r;
  r.ax = static_cast<int16>(function << 8 | count);
  r.bx = static_cast<int16>(background * 16 << 8);
  r.cx = corners(top, left);
  r.dx = corners(bottom, right);
  int number = video_interrupt;
  // The driver's pointer mark must not be moved along with the cells.
  mouse_hide();
  call_interrupt(number, r, r);
  mouse_show();
}

int16 shift_key_down(int bit) {
  if (bit < 0 || bit > max_bit) return false_flag;
  RegisterRecord r;
  r.ax = get_shift_state;
  int number = keyboard_interrupt;
  call_interrupt(number, r, r);
  // The BIOS returns the flags in the low byte, which is why bits above 7 are turned away.
  return (r.ax & (1 << bit)) ? true_flag : false_flag;
}

Text alt_key_char(std::string_view key) {
  if (key.empty()) return "";
  // The last byte is looked up as the scan code, whether or not another byte precedes it: 30
  // stands at index 20, so the result is A.
  const unsigned char code = static_cast<unsigned char>(key.back());
  for (std::size_t i = 0; i < alt_characters.size(); ++i)
    if (alt_scan_codes[i] == code) return Text(1, alt_characters[i]);
  return "";
}

}  // namespace morvo
