/*
 * Stacks windows on a character screen by saving the cells beneath a frame before drawing it and
 * painting them back when it goes. window_stack lists the open handles from bottom to top, and its
 * last entry is the current window. Changing anything below the top therefore means peeling the
 * upper windows off and putting them back. One pair of shadow images is shared by all windows, so
 * the old top's shadow has to go before another window draws its own. The style number stored for
 * a window is expanded into a text whose marks decide on shadow, title and resizing.
 */
#include "window/window_frames.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "console/console.h"
#include "general/general.h"
#include "mouse/mouse.h"
#include "window/buttons.h"
#include "window/edit_fields.h"
#include "window/window_tables.h"

namespace morvo {

namespace {

constexpr int16 style_movable = 1;
constexpr int16 style_close_box = 2;
constexpr int16 style_resizable = 4;
constexpr int16 style_single = 8;
constexpr int16 style_double = 16;
constexpr int style_border_mask = style_single | style_double;
// Movable, close box, resizable and double border together: 1 + 2 + 4 + 16. Larger numbers, such
// as no_style, get no border.
constexpr int style_highest = 23;

constexpr int single_border_line = 1;
constexpr int double_border_line = 2;

// Border characters 1-9 and separator characters 10-12.
constexpr std::string_view no_border_set = "            ";
constexpr std::string_view single_border_set = "\xDA\xC4\xBF\xB3 \xB3\xC0\xC4\xD9\xC3\xC4\xB4";
constexpr std::string_view double_border_set = "\xC9\xCD\xBB\xBA \xBA\xC8\xCD\xBC\xCC\xCD\xB9";
constexpr std::string_view shadow_and_title = "ST";

constexpr int last_row = 25;
constexpr int last_column = 80;
// The shadow lies two columns right of the interior and one row below the
// frame, and is two cells wide where the screen has room.
constexpr int shadow_offset = 2;
constexpr int shadow_width = 2;

// The frame never touches row 1, which belongs to the menu bar.
constexpr int lowest_top = 3;
constexpr int lowest_left = 2;
// The interior limits leave one cell for the frame, which may reach row 25 and column 80.
constexpr int highest_bottom = 24;
constexpr int highest_right = 79;
constexpr int fill_interior = -1;

// The range test comes first because it guards the table access. An entry counts as open when it
// stores its own index.
bool is_open(int handle) {
  return handle >= 1 && handle <= max_windows && window_table[handle].handle == handle;
}

// Positions count from 1. A closed handle yields a blank text, so its marks are reported as
// missing.
bool has_mark(int handle, int position, char mark) {
  const Text style = window_style_text(handle);
  return style[position - 1] == mark;
}

// The current window's shadow strips as screen rectangles.
struct ShadowStrips {
  bool right_present = false;
  int right_top = 0, right_left = 0, right_bottom = 0, right_right = 0;
  bool bottom_present = false;
  int bottom_row = 0, bottom_left = 0, bottom_right = 0;
};

// Works out two strips that don't overlap: the right one ends at the frame's last row and the
// bottom one lies below it. Interior rows 4 to 20 and columns 26 to 54 give columns 56 to 57 on
// rows 4 to 21, and row 22 from column 27 to 57. With right at 78 the right strip is one column
// wide, and at 79 it is absent.
ShadowStrips shadow_strips(const WindowRecord& w) {
  const int last_shadow_column = std::min(w.right + shadow_offset + shadow_width - 1, last_column);
  ShadowStrips s;
  s.right_present = w.right + shadow_offset <= last_column;
  s.right_top = w.top;
  s.right_bottom = w.bottom + 1;
  s.right_left = w.right + shadow_offset;
  s.right_right = last_shadow_column;
  s.bottom_present = w.bottom + shadow_offset <= last_row;
  s.bottom_row = w.bottom + shadow_offset;
  s.bottom_left = w.left + 1;
  s.bottom_right = last_shadow_column;
  return s;
}

void restore_box(int top, int left, const ScreenBox& box) {
  // An image never saved has nothing to give back.
  if (!box.empty()) {
    restore_background(top, left, box);
  }
}

void save_frame_rect(int handle, int image) {
  if (handle < 1 || handle > max_windows || window_table[handle].handle < 1) {
    return;
  }
  const WindowRecord& w = window_table[handle];
  // The pointer is hidden so that it doesn't end up in the saved image.
  mouse_hide();
  save_background(w.top - 1, w.left - 1, w.bottom + 1, w.right + 1, saved_screens[handle][image]);
  mouse_show();
}

void restore_frame_rect(int handle, int image) {
  if (handle < 1 || handle > max_windows || window_table[handle].handle < 1) {
    return;
  }
  const WindowRecord& w = window_table[handle];
  mouse_hide();
  restore_box(w.top - 1, w.left - 1, saved_screens[handle][image]);
  mouse_show();
}

void remove_shadow_if_shown(int handle) {
  if (has_mark(handle, style_shadow_position, shadow_mark)) {
    remove_shadow();
  }
}

void draw_shadow_if_shown(int handle) {
  if (has_mark(handle, style_shadow_position, shadow_mark)) {
    draw_shadow();
  }
}

void fill_window_entry(int handle, int top, int left, int bottom, int right, int text_foreground,
                       int text_background, int frame_foreground, int frame_background,
                       int highlight_foreground, int16 style, std::string_view title) {
  WindowRecord& w = window_table[handle];
  w.handle = static_cast<int16>(handle);
  w.top = static_cast<int16>(top);
  w.left = static_cast<int16>(left);
  w.bottom = static_cast<int16>(bottom);
  w.right = static_cast<int16>(right);
  w.cursor_row = 1;
  w.cursor_column = 1;
  w.highlight_foreground = static_cast<int16>(highlight_foreground);
  w.text_foreground = static_cast<int16>(text_foreground);
  w.text_background = static_cast<int16>(text_background);
  w.frame_foreground = static_cast<int16>(frame_foreground);
  w.frame_background = static_cast<int16>(frame_background);
  w.style = style;
  w.title = fixed_text(title, title_width);
}

// Takes every window above `handle` off the screen, top first, keeping their
// images; returns the stack position of `handle`.
int peel_down_to(int handle) {
  int n = window_count;
  while (n >= 1 && window_stack[n] != handle) {
    // The image is saved before the cells beneath are painted over it. Going from the top down
    // means the window being saved is not covered by another.
    save_window_image(window_stack[n]);
    restore_under_window(window_stack[n]);
    --n;
  }
  return n;
}

// Puts a window taken off the screen back on top of what is there now.
void put_back(int handle) {
  // What lies beneath may have changed since the window was taken off, so the under image is saved
  // anew before the window is painted.
  save_under_window(handle);
  restore_window_image(handle);
  saved_screens[handle][window_image].clear();
}

}  // namespace

int16 frame_style_number(int movable, int close_box, int resizable, int modal, int border) {
  int16 style = 0;
  if (movable != 0) {
    style += style_movable;
  }
  if (close_box != 0) {
    style += style_close_box;
  }
  if (resizable != 0) {
    style += style_resizable;
  }
  if (border == single_border_line) {
    style += style_single;
  } else if (border == double_border_line) {
    style += style_double;
  }
  if (style == 0) {
    style = no_style;
  }
  // The sign carries the modal flag: a modal window with a single border gives -8, one without
  // flags or border gives -99.
  return modal != 0 ? static_cast<int16>(-style) : style;
}

Text frame_style_text(int style) {
  const int number = std::abs(style);
  // The upper limit also rules out both border bits being set together, which would need at least
  // 24.
  if (number < 1 || number > style_highest) {
    return Text(no_border_set) + Text(shadow_and_title);
  }
  Text text;
  switch (number & style_border_mask) {
    case style_single:
      text = single_border_set;
      break;
    case style_double:
      text = double_border_set;
      break;
    default:
      text = no_border_set;
      break;
  }
  if ((number & style_movable) != 0) {
    // Marks replace border characters at fixed places: style 21 is the double border with a drag
    // bar mark at position 2 and a resize mark at position 9.
    text[style_drag_bar_position - 1] = drag_bar_mark;
  }
  if ((number & style_close_box) != 0) {
    text[style_close_box_position - 1] = close_box_mark;
  }
  if ((number & style_resizable) != 0) {
    text[style_resize_position - 1] = resize_mark;
  }
  return text + Text(shadow_and_title);
}

Text window_style_text(int handle) {
  if (!is_open(handle)) {
    return Text(frame_style_length, ' ');
  }
  return frame_style_text(window_table[handle].style);
}

bool window_is_resizable(int handle) {
  return has_mark(handle, style_resize_position, resize_mark);
}

void open_window(int handle, int top, int left, int bottom, int right, int text_foreground,
                 int text_background, int frame_foreground, int frame_background,
                 int highlight_foreground, int movable, int close_box, int resizable, int modal,
                 int border, std::string_view title) {
  if (top > bottom) {
    std::swap(top, bottom);
  }
  if (left > right) {
    std::swap(left, right);
  }
  // Checked before close_window, so refused coordinates leave an already open window with this
  // handle in place.
  if (left < lowest_left || top < lowest_top || right > highest_right || bottom > highest_bottom) {
    return;
  }
  // Handles outside the table have no entry to open.
  if (handle < 1 || handle > max_windows) {
    return;
  }
  close_window(handle);
  const int16 style = frame_style_number(movable, close_box, resizable, modal, border);
  mouse_hide();
  if (window_count > 0) {
    // Must happen while the old top is still current, because remove_shadow works on
    // current_window.
    remove_shadow_if_shown(window_stack[window_count]);
  }
  // The entry is filled first because saving and drawing ignore a handle that isn't open; the
  // cells beneath are then saved before the frame covers them.
  fill_window_entry(handle, top, left, bottom, right, text_foreground, text_background,
                    frame_foreground, frame_background, highlight_foreground, style, title);
  save_under_window(handle);
  draw_window_frame(handle);
  mouse_show();
  current_window = static_cast<int16>(handle);
  ++window_count;
  window_stack[window_count] = static_cast<int16>(handle);
  // Title and shadow act on the current window, so they wait until current_window is set.
  draw_window_title();
  draw_shadow_if_shown(handle);
}

void draw_window_frame(int handle) {
  if (!is_open(handle)) {
    return;
  }
  const WindowRecord& w = window_table[handle];
  mouse_hide();
  draw_box(w.top - 1, w.left - 1, w.bottom + 1, w.right + 1, w.frame_foreground, w.frame_background,
           frame_style_text(w.style), fill_interior);
  mouse_show();
}

void draw_window_title() {
  if (!is_open(current_window) || !has_mark(current_window, style_title_position, title_mark)) {
    return;
  }
  const WindowRecord& w = window_table[current_window];
  const Text title = trim_right(w.title);
  if (title.empty()) {
    return;
  }
  set_color(w.highlight_foreground, w.frame_background);
  mouse_hide();
  const int width = window_width(current_window);
  const int length = text_length(title);
  const Text shown = " " + title + " ";
  // The title is shown with a blank on both sides. Width 29 and length 5 start it at left + 11,
  // leaving 11 interior columns free on either side.
  if (length + 2 < width) {
    set_cursor(w.top - 1, w.left - 1 + (width - length) / 2);
    print_text(shown);
  } else {
    // A title that would fill the width starts at the first interior column and is cut there, so
    // the frame's corners stay intact.
    set_cursor(w.top - 1, w.left);
    print_text(left_text(shown, width));
  }
  mouse_show();
}

void draw_shadow() {
  if (!is_open(current_window)) {
    return;
  }
  const ShadowStrips s = shadow_strips(window_table[current_window]);
  ScreenBox& right_image = saved_screens[shadow_images][shadow_right_strip];
  ScreenBox& bottom_image = saved_screens[shadow_images][shadow_bottom_strip];
  // Cleared first so that a strip with no room on the screen leaves an empty image, not that of an
  // earlier window.
  right_image.clear();
  bottom_image.clear();
  mouse_hide();
  if (s.right_present) {
    // The cells are saved before darkening; the other way round, removal would bring back dark
    // ones.
    save_background(s.right_top, s.right_left, s.right_bottom, s.right_right, right_image);
    set_rect_attribute(s.right_top, s.right_left, s.right_bottom, s.right_right, shadow_attribute);
  }
  if (s.bottom_present) {
    save_background(s.bottom_row, s.bottom_left, s.bottom_row, s.bottom_right, bottom_image);
    set_rect_attribute(s.bottom_row, s.bottom_left, s.bottom_row, s.bottom_right, shadow_attribute);
  }
  mouse_show();
}

void remove_shadow() {
  if (!is_open(current_window)) {
    return;
  }
  const ShadowStrips s = shadow_strips(window_table[current_window]);
  ScreenBox& right_image = saved_screens[shadow_images][shadow_right_strip];
  ScreenBox& bottom_image = saved_screens[shadow_images][shadow_bottom_strip];
  mouse_hide();
  if (s.right_present) {
    restore_box(s.right_top, s.right_left, right_image);
  }
  if (s.bottom_present) {
    restore_box(s.bottom_row, s.bottom_left, bottom_image);
  }
  mouse_show();
  // Once given back the strips are spent: a second removal must not paint
  // stale cells over whatever has been drawn there since.
  right_image.clear();
  bottom_image.clear();
}

// Reorders the stack by repainting. With stack 1, 2, 3 and handle 1, windows 3 and 2 are peeled, 1
// is saved and taken off, then 2, 3 and 1 go back and the stack reads 2, 3, 1. A closed or already
// current handle changes nothing.
void raise_window(int handle) {
  if (!is_open(handle) || handle == current_window) {
    return;
  }
  mouse_hide();
  if (current_window > 0) {
    // The shadow falls outside its window's frame, so peeling alone wouldn't remove it, and lower
    // windows could be saved with darkened cells.
    remove_shadow_if_shown(current_window);
  }
  const int position = peel_down_to(handle);
  save_window_image(handle);
  restore_under_window(handle);
  for (int n = position + 1; n <= window_count; ++n) {
    const int16 above = window_stack[n];
    put_back(above);
    // Moves down one place to close the gap; the top place is filled after the loop.
    window_stack[n - 1] = above;
  }
  put_back(handle);
  mouse_show();
  current_window = static_cast<int16>(handle);
  window_stack[window_count] = static_cast<int16>(handle);
  draw_shadow_if_shown(handle);
}

void close_window(int handle) {
  if (handle == 0) {
    // Counting down takes the top window at each step, so none has to be raised first.
    for (int n = window_count; n >= 1; --n) {
      close_window(window_stack[n]);
    }
    return;
  }
  if (!is_open(handle)) {
    return;
  }
  // The under image can be painted back just when nothing lies above the window, hence the raise.
  // It also makes the window current, which close_edit_field(0) relies on to find the right
  // fields.
  raise_window(handle);
  remove_shadow_if_shown(current_window);
  close_edit_field(0);
  close_button(0);
  mouse_hide();
  restore_under_window(handle);
  saved_screens[handle][under_image].clear();
  saved_screens[handle][window_image].clear();
  window_table[handle].handle = free_handle;
  --window_count;
  // Raising kept the others in order, so the window that was on top before becomes current again:
  // closing 1 in stack 1, 2, 3 returns to 3. Its shadow was removed earlier and is drawn afresh.
  if (window_count > 0) {
    current_window = window_stack[window_count];
    draw_shadow_if_shown(current_window);
  } else {
    current_window = 0;
  }
  mouse_show();
}

void save_under_window(int handle) {
  save_frame_rect(handle, under_image);
}
void restore_under_window(int handle) {
  restore_frame_rect(handle, under_image);
}
void save_window_image(int handle) {
  save_frame_rect(handle, window_image);
}
void restore_window_image(int handle) {
  restore_frame_rect(handle, window_image);
}

}  // namespace morvo
