/*
 * Lays out and paints a menu bar with pull-down boxes from title_table and item_table.
 * arrange_menu_bar comes first: it writes columns, rows, widths and the column map, which the
 * painting functions and menu_at_column then read. open_pull_down saves the screen beneath a box
 * in the caller's PullDownState before drawing over it, and close_pull_down puts it back. Between
 * those two, draw_highlight and draw_plain repaint one title or item in its cursor or normal
 * colours. Access letters are printed over text already there, so they come last.
 */
#include "menu/menu_bar.h"

#include <algorithm>

#include "console/console.h"
#include "general/general.h"
#include "mouse/mouse.h"

namespace morvo {

Text bar_column_map(bar_column_map_bytes, '\0');

namespace {

constexpr int last_screen_row = 25;
constexpr int shadow_attribute = 8;
constexpr int shadow_width = 2;
// Interior width of a box whose items are all empty labels.
constexpr int empty_box_width = 6;

constexpr int corner_top_left = 218;
constexpr int corner_top_right = 191;
constexpr int corner_bottom_left = 192;
constexpr int corner_bottom_right = 217;
constexpr int line_horizontal = 196;
constexpr int line_vertical = 179;
constexpr int tee_left = 195;
constexpr int tee_right = 180;

void print_at(int row, int column, std::string_view text, int foreground, int background) {
  set_cursor(row, column);
  set_color(foreground, background);
  print_text(text);
}

bool visible_state(int state) {
  return state != entry_hidden;
}
bool chosen_state(int state) {
  return state == entry_enabled || state == entry_ticked;
}

Text trimmed_title(int menu) {
  return trim_right(title_table[menu].text);
}

Text title_cell(int menu) {
  return " " + trimmed_title(menu) + " ";
}

Text item_mark(int menu, int item) {
  return item_table[menu][item].state == entry_ticked ? char_of(tick_char) : Text(" ");
}

// The access letter as stored (not upper-cased), or "" when its position
// lies outside the shown part of the text, so it never lands on a border
// or a neighbouring title.
Text shown_letter(const Text& text, int position, int shown_width) {
  if (position < 1 || position > shown_width) return "";
  return mid_text(text, position, 1);
}

Text title_letter(int menu) {
  const MenuTitleRecord& title = title_table[menu];
  return shown_letter(title.text, title.access_position, text_length(trimmed_title(menu)));
}

Text item_letter(int menu, int item) {
  const MenuItemRecord& entry = item_table[menu][item];
  return shown_letter(entry.text, entry.access_position, title_table[menu].item_width);
}

void print_title_letter(int menu, int foreground, int background) {
  Text letter = title_letter(menu);
  if (letter.empty()) return;
  const MenuTitleRecord& title = title_table[menu];
  // The title cell opens with a blank, so letter 1 stands one column right of the cell's start:
  // start 2 and position 1 give column 3.
  print_at(menu_bar_row, title.bar_start_column + title.access_position, letter, foreground,
           background);
}

void print_item_letter(int menu, int item, int foreground, int background) {
  Text letter = item_letter(menu, item);
  if (letter.empty()) return;
  const MenuItemRecord& entry = item_table[menu][item];
  // Border and mark take two columns before the label: box_left_column 1 and position 1 give
  // column 3.
  print_at(entry.row, title_table[menu].box_left_column + entry.access_position + 1, letter,
           foreground, background);
}

bool title_on_bar(int menu) {
  // A start column of 0 is what clear_menu_geometry leaves for a title that is not laid out.
  return menu >= 1 && menu <= max_menus && title_table[menu].bar_start_column >= 1;
}

bool item_on_screen(int menu, int item) {
  if (item < 1 || item > max_menu_items) return false;
  const MenuItemRecord& entry = item_table[menu][item];
  return visible_state(entry.state) && entry.row >= first_item_row &&
         is_separator_item(menu, item) == false_flag;
}

// The label part of an item line: mark, text cut to the item width, blank.
Text item_line_text(int menu, int item) {
  return item_mark(menu, item) +
         left_text(item_table[menu][item].text, title_table[menu].item_width) + " ";
}

// Serves both showing and hiding: the same letters are reprinted in the access colour or in the
// bar's own text colour. Disabled titles are passed over.
void print_letters_on_bar(int foreground) {
  mouse_hide();
  for (int m = 1; m <= max_menus; ++m) {
    if (title_table[m].state == entry_enabled && title_on_bar(m)) {
      print_title_letter(m, foreground, menu_colors.bar_background);
    }
  }
  mouse_show();
}

// Column c fills bytes 2c-1 and 2c of the map, counted from 1, so column 2 is bytes 3 and 4;
// menu_at_column reads the same pair.
void set_bar_columns(int first, int last, int menu) {
  for (int c = first; c <= last; ++c)
    overwrite_text(bar_column_map, 2 * c - 1, 2, int16_to_bytes(menu));
}

[[noreturn]] void refuse_long_bar() {
  beep();
  clear_screen();
  print_line(menu_bar_too_long_message);
  end_program(pc::exit_failure, menu_bar_too_long_message);
}

void clear_menu_geometry(MenuTitleRecord& title) {
  title.box_right_column = 0;
  title.box_left_column = 0;
  title.bar_end_column = 0;
  title.bar_start_column = 0;
  title.item_width = 0;
  title.state = entry_hidden;
}

// Rows, the slot map and the item width of a visible menu; returns the row
// after the last item.
int arrange_items(int menu) {
  MenuTitleRecord& title = title_table[menu];
  title.item_width = 0;
  int row = first_item_row;
  for (int k = 1; k <= max_menu_items; ++k) {
    MenuItemRecord& entry = item_table[menu][k];
    if (!visible_state(entry.state)) continue;
    // slot_item belongs to the screen line, not to the item in whose record it sits. With items 1
    // and 3 visible, slot 1 holds 1 and slot 2 holds 3, and item 3 gets row 4.
    item_table[menu][row - 2].slot_item = static_cast<int16>(k);
    entry.row = static_cast<int16>(row);
    ++row;
    int width = text_length(trim_right(entry.text));
    title.item_width = static_cast<int16>(std::max<int>(title.item_width, width));
  }
  // row - 2 is now the first unused slot; zeros from there on keep an earlier layout from
  // answering for lines past the last item.
  for (int k = row - 2; k <= max_menu_items; ++k) item_table[menu][k].slot_item = 0;
  return row;
}

void place_box(MenuTitleRecord& title) {
  // Left border, mark, label, blank and right border make item_width + 4 columns. A box at column
  // 70 with width 10 would end at 83, so both sides move 5 left, to 65 and 78.
  title.box_right_column = static_cast<int16>(title.box_left_column + title.item_width + 3);
  int excess = title.box_right_column - last_box_column;
  if (excess > 0) {
    title.box_right_column = static_cast<int16>(title.box_right_column - excess);
    title.box_left_column = static_cast<int16>(title.box_left_column - excess);
  }
}

// The saved area spans at least min_saved_box_span columns, but never so far
// that it, with the shadow, passes the screen's edge.
void widen_saved_area(MenuTitleRecord& title) {
  if (title.box_right_column - title.box_left_column >= min_saved_box_span) return;
  // A box from 1 to 9 is widened to 16; one from 70 to 78 stays, as the limit of 78 wins over 85.
  int widened = std::min(title.box_left_column + min_saved_box_span, last_box_column);
  title.box_right_column = static_cast<int16>(std::max<int>(title.box_right_column, widened));
}

void draw_box_line(int row, int left, int width, int first, int fill, int last) {
  print_at(row, left, char_of(first) + repeat_char(width + 2, fill) + char_of(last),
           menu_colors.bar_foreground, menu_colors.bar_background);
}

void draw_item_line(int menu, int item, int left, int width) {
  const MenuItemRecord& entry = item_table[menu][item];
  int row = entry.row;
  if (is_separator_item(menu, item) != false_flag) {
    draw_box_line(row, left, width, tee_left, line_horizontal, tee_right);
    return;
  }
  // The disabled colour is for the label alone; border and mark stay in the bar's colour, so the
  // frame looks unbroken.
  int text_colour =
      entry.state == entry_disabled ? menu_colors.disabled_foreground : menu_colors.bar_foreground;
  print_at(row, left, char_of(line_vertical) + item_mark(menu, item), menu_colors.bar_foreground,
           menu_colors.bar_background);
  set_color(text_colour, menu_colors.bar_background);
  print_text(fixed_text(entry.text, width));
  set_color(menu_colors.bar_foreground, menu_colors.bar_background);
  print_text(" " + char_of(line_vertical));
  if (chosen_state(entry.state)) {
    print_item_letter(menu, item, menu_colors.access_foreground, menu_colors.bar_background);
  }
}

void draw_shadow(int left, int width, int bottom) {
  // The box ends at left + width + 3, so the two shadow columns follow it: left 1 and width 10
  // give columns 15 and 16, with the row below shaded from 3 to 16. Near the screen's edge they
  // are cut or left out.
  int right = std::min(left + width + 5, menu_bar_columns);
  int first = left + width + 4;
  if (first <= right) set_rect_attribute(first_item_row, first, bottom, right, shadow_attribute);
  if (bottom + 1 <= last_screen_row) {
    set_rect_attribute(bottom + 1, left + shadow_width, bottom + 1, right, shadow_attribute);
  }
}

}  // namespace

void arrange_menu_bar() {
  int next_column = first_bar_column;
  bar_column_map = Text(bar_column_map_bytes, '\0');
  for (int m = 1; m <= max_menus; ++m) {
    MenuTitleRecord& title = title_table[m];
    Text text = trimmed_title(m);
    if (title.state == entry_hidden || text.empty()) {
      clear_menu_geometry(title);
      continue;
    }
    int length = text_length(text);
    title.bar_start_column = static_cast<int16>(next_column);
    // The cell is the title with a blank at each side: a first title of 4 letters takes columns 2
    // to 7, the next cell starts at 8, and the first box has its left border at column 1.
    title.bar_end_column = static_cast<int16>(next_column + length + 1);
    title.box_left_column = static_cast<int16>(next_column - 1);
    // Checked before the map is written, which has room for 80 columns and no more.
    if (title.bar_end_column > menu_bar_columns) refuse_long_bar();
    set_bar_columns(next_column, title.bar_end_column, m);
    next_column += length + 2;
    int row_after = arrange_items(m);
    if (row_after == first_item_row) {
      // A menu with no visible items keeps its title on the bar but cannot be opened.
      title.state = entry_disabled;
    } else {
      place_box(title);
    }
    // One row beyond the bottom border, for the shadow: three items take rows 3 to 5, the border
    // 6, and this is 7.
    title.box_bottom_row = static_cast<int16>(row_after + 1);
  }
}

void paint_menu_bar() {
  mouse_hide();
  print_at(menu_bar_row, 1, spaces(menu_bar_columns), menu_colors.bar_foreground,
           menu_colors.bar_background);
  for (int m = 1; m <= max_menus; ++m) {
    const MenuTitleRecord& title = title_table[m];
    if (!visible_state(title.state) || !title_on_bar(m)) continue;
    int colour = title.state == entry_disabled ? menu_colors.disabled_foreground
                                               : menu_colors.bar_foreground;
    print_at(menu_bar_row, title.bar_start_column + 1, trimmed_title(m), colour,
             menu_colors.bar_background);
  }
  mouse_show();
}

void open_pull_down(int menu, PullDownState& state) {
  if (menu < 1 || menu > max_menus || title_table[menu].state != entry_enabled) return;
  MenuTitleRecord& title = title_table[menu];
  mouse_hide();
  // Saved once per run and before any drawing. A second call for an open box, as when the button
  // is let go on its title, would otherwise save the box itself as the background.
  if (state.background_saved[menu] == false_flag) {
    widen_saved_area(title);
    // Starting at row 1 takes in the bar above the box, so closing also brings back the title's
    // look there.
    save_background(menu_bar_row, title.box_left_column, title.box_bottom_row,
                    title.box_right_column + shadow_width, state.backgrounds[menu]);
    state.background_saved[menu] = true_flag;
  }
  state.pull_down_open = true_flag;
  int width = title.item_width == 0 ? empty_box_width : title.item_width;
  int left = title.box_left_column;
  print_at(menu_bar_row, title.bar_start_column, title_cell(menu), menu_colors.cursor_foreground,
           menu_colors.cursor_background);
  draw_box_line(first_item_row - 1, left, width, corner_top_left, line_horizontal,
                corner_top_right);
  int bottom = first_item_row;
  for (int k = 1; k <= max_menu_items; ++k) {
    if (!visible_state(item_table[menu][k].state)) continue;
    draw_item_line(menu, k, left, width);
    bottom = item_table[menu][k].row + 1;
  }
  draw_box_line(bottom, left, width, corner_bottom_left, line_horizontal, corner_bottom_right);
  draw_shadow(left, width, bottom);
  mouse_show();
}

// The saved background is kept for reopening in the same run. A menu of 0 restores nothing but
// still clears the open flag.
void close_pull_down(int menu, PullDownState& state) {
  if (state.pull_down_open == false_flag) return;
  if (menu >= 1 && menu <= max_menus && !state.backgrounds[menu].empty()) {
    mouse_hide();
    restore_background(menu_bar_row, title_table[menu].box_left_column, state.backgrounds[menu]);
    mouse_show();
  }
  state.pull_down_open = false_flag;
}

// Repaints just the inside of an item line, so the borders need no redrawing. An item that is
// hidden, unplaced or a separator paints nothing.
void draw_highlight(int menu, int item, int keyboard_mode) {
  mouse_hide();
  if (item == 0 && title_on_bar(menu)) {
    print_at(menu_bar_row, title_table[menu].bar_start_column, title_cell(menu),
             menu_colors.cursor_foreground, menu_colors.cursor_background);
    if (keyboard_mode != false_flag) {
      print_title_letter(menu, menu_colors.cursor_access_foreground, menu_colors.cursor_background);
    }
  } else if (item != 0 && title_on_bar(menu) && item_on_screen(menu, item)) {
    const MenuItemRecord& entry = item_table[menu][item];
    print_at(entry.row, title_table[menu].box_left_column + 1, item_line_text(menu, item),
             menu_colors.cursor_foreground, menu_colors.cursor_background);
    if (chosen_state(entry.state)) {
      print_item_letter(menu, item, menu_colors.cursor_access_foreground,
                        menu_colors.cursor_background);
    }
  }
  mouse_show();
}

// Undoes draw_highlight and must be given the same menu and item. An enabled title gets its access
// letter here whatever the mode.
void draw_plain(int menu, int item) {
  mouse_hide();
  if (item == 0 && title_on_bar(menu)) {
    const MenuTitleRecord& title = title_table[menu];
    int colour = title.state == entry_disabled ? menu_colors.disabled_foreground
                                               : menu_colors.bar_foreground;
    print_at(menu_bar_row, title.bar_start_column, title_cell(menu), colour,
             menu_colors.bar_background);
    if (title.state == entry_enabled) {
      print_title_letter(menu, menu_colors.access_foreground, menu_colors.bar_background);
    }
  } else if (item != 0 && title_on_bar(menu) && item_on_screen(menu, item)) {
    const MenuItemRecord& entry = item_table[menu][item];
    int colour = entry.state == entry_disabled ? menu_colors.disabled_foreground
                                               : menu_colors.bar_foreground;
    print_at(entry.row, title_table[menu].box_left_column + 1, item_line_text(menu, item), colour,
             menu_colors.bar_background);
    if (chosen_state(entry.state)) {
      print_item_letter(menu, item, menu_colors.access_foreground, menu_colors.bar_background);
    }
  }
  mouse_show();
}

void show_access_letters() {
  print_letters_on_bar(menu_colors.access_foreground);
}

void hide_access_letters() {
  print_letters_on_bar(menu_colors.bar_foreground);
}

int16 menu_at_column(int column) {
  // Column 0 or 81 has no byte pair in the map and answers 0, the same as a column outside the
  // titles.
  if (column < 1 || column > menu_bar_columns) return 0;
  return bytes_to_int16(mid_text(bar_column_map, 2 * column - 1, 2));
}

}  // namespace morvo
