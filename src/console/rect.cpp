/*
 * Copies rectangles of character cells between text-mode display memory and a ScreenBox, and
 * recolours them in place. The copy and recolour routines work on a 0-based Area, take the display
 * segment from the current video mode, and go row by row through visible_span, so cells off the
 * screen are neither read nor written. Both copies share the layout of box_offset, so a box saved
 * at one place can be put back at another.
 */
#include "console/rect.h"

#include <algorithm>

#include "pc/machine.h"

namespace morvo {
namespace {

constexpr std::uint8_t video_interrupt = 0x10;
constexpr std::uint16_t get_mode_function = 0x0F00;
constexpr int byte_mask = 0xFF;
constexpr std::size_t header_bytes = 2;
constexpr std::size_t cell_bytes = 2;
constexpr std::size_t row_bytes = pc::screen_columns * cell_bytes;

// A rectangle in 0-based display coordinates, as the raw routines walk it.
struct Area {
  int top = 0;
  int left = 0;
  int height = 0;
  int width = 0;
};

// Both corners are inclusive, hence the + 1 in the sizes: rows 6 to 16 and columns 29 to 51 give
// top 5, left 28, height 11, width 23. Crossed corners give a size of 0 or less, for which nothing
// is copied or coloured.
Area area_of(int top, int left, int bottom, int right) {
  const int t = top & byte_mask, l = left & byte_mask;
  return Area{t - 1, l - 1, (bottom & byte_mask) - t + 1, (right & byte_mask) - l + 1};
}

// The first cell index of a box row that falls on the screen, and how many
// cells of it do; cells off the screen are skipped.
struct Span {
  int first = 0;
  int count = 0;
};

// With left at -2 and a width of 10, the first two cells are off the screen: first is 2 and count
// is 8.
Span visible_span(const Area& a, int row) {
  const int screen_row = a.top + row;
  if (screen_row < 0 || screen_row >= pc::screen_rows) return {};
  const int first = std::max(0, -a.left);
  const int last = std::min(a.width, pc::screen_columns - a.left);
  return last > first ? Span{first, last - first} : Span{};
}

std::size_t display_offset(const Area& a, int row, int cell) {
  return (a.top + row) * row_bytes + (a.left + cell) * cell_bytes;
}

std::size_t box_offset(const Area& a, int row, int cell) {
  return header_bytes + (static_cast<std::size_t>(row) * a.width + cell) * cell_bytes;
}

}  // namespace

std::uint16_t video_segment() {
  pc::Registers r;
  r.ax = get_mode_function;
  pc::raise_interrupt(video_interrupt, r);
  // The interrupt returns the mode in the low byte of ax; the high byte holds the column count and
  // must be masked off.
  return (r.ax & byte_mask) == pc::mono_text_mode ? pc::mono_text_segment : pc::colour_text_segment;
}

void copy_rect_out(int top, int left, int bottom, int right, ScreenBox& box) {
  const Area a = area_of(top, left, bottom, right);
  std::uint8_t* display = pc::video_memory(video_segment());
  if (!display || a.width <= 0 || a.height <= 0) return;
  // The offset of the row just past the last one is the full size of the box. A longer box is not
  // shortened.
  const std::size_t needed = box_offset(a, a.height, 0);
  if (box.size() < needed) box.resize(needed, ' ');
  box[0] = static_cast<char>(a.width - 1);
  box[1] = static_cast<char>(a.height - 1);
  for (int row = 0; row < a.height; ++row) {
    const Span s = visible_span(a, row);
    if (s.count == 0) continue;
    std::copy_n(display + display_offset(a, row, s.first), s.count * cell_bytes,
                box.begin() + box_offset(a, row, s.first));
  }
}

void copy_rect_in(int top, int left, const ScreenBox& box) {
  std::uint8_t* display = pc::video_memory(video_segment());
  if (!display || box.size() < header_bytes) return;
  // The size bytes go through unsigned char, since a plain char of 128 or more could turn
  // negative.
  Area a{(top & byte_mask) - 1, (left & byte_mask) - 1, static_cast<unsigned char>(box[1]) + 1,
         static_cast<unsigned char>(box[0]) + 1};
  // A box shorter than its own size says gives only the rows it holds.
  a.height = std::min<int>(a.height, (box.size() - header_bytes) / (a.width * cell_bytes));
  for (int row = 0; row < a.height; ++row) {
    const Span s = visible_span(a, row);
    if (s.count == 0) continue;
    std::copy_n(box.begin() + box_offset(a, row, s.first), s.count * cell_bytes,
                display + display_offset(a, row, s.first));
  }
}

void set_rect_attribute(int top, int left, int bottom, int right, int attribute) {
  const Area a = area_of(top, left, bottom, right);
  std::uint8_t* display = pc::video_memory(video_segment());
  if (!display) return;
  for (int row = 0; row < a.height; ++row) {
    const Span s = visible_span(a, row);
    // The attribute is the second byte of a cell, hence the + 1; an empty span makes no passes.
    for (int cell = s.first; cell < s.first + s.count; ++cell)
      display[display_offset(a, row, cell) + 1] = static_cast<std::uint8_t>(attribute);
  }
}

}  // namespace morvo
