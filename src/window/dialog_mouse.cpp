/*
 * Turns mouse input into dialog events for the current window. The window's frame marks, buttons
 * and edit fields are first laid out as screen rectangles in two tables, one tested while the left
 * button is held and one when it comes up. Each mouse step polls the pointer, acts on the
 * rectangle under it, and ends the call through finish_call once something is to be reported.
 * Moving and resizing run their own polling loops, dragging an outline and then rewriting the
 * window's table entry. The tables hold fixed screen cells, so they must be built before the first
 * step and no longer fit once the window has moved.
 */
#include "window/dialog_mouse.h"

#include "console/console.h"
#include "general/general.h"
#include "mouse/mouse.h"
#include "window/buttons.h"
#include "window/dialog_loop.h"
#include "window/window_frames.h"
#include "window/window_tables.h"

namespace morvo {

namespace {

constexpr int menu_bar_row = 1;
// The frame keeps off the menu bar's row while dragged.
constexpr int first_frame_row = 2;
constexpr int last_screen_row = 25;
constexpr int last_screen_column = 80;
// A push button, check box or option button adds four cells to its label.
constexpr int label_decoration = 4;
constexpr int no_fill = 0;

// Counting up before storing leaves entry 0 unused, which lets hit_hot_spot return 0 for no hit.
void add_hot_spot(HotSpotTable& table, const HotSpot& spot) {
  if (table.count < max_hot_spots) {
    ++table.count;
    table.spots[table.count] = spot;
  }
}

void add_button_spots(DialogCall& call, const WindowRecord& w, const ButtonRecord& b) {
  HotSpot spot;
  // Window and button positions both count from 1, hence the -1: a button on row 3 of an interior
  // starting at row 5 is on screen row 7.
  spot.top = static_cast<int16>(w.top + b.top - 1);
  spot.left = static_cast<int16>(w.left + b.left - 1);
  spot.bottom = spot.top;
  // One row high and as wide as the drawn label, unless the kind below sets other edges. A
  // four-letter label starting at column 20 ends at 20 + 4 + 4 - 1 = 27.
  spot.right =
      static_cast<int16>(spot.left + text_length(trim_right(b.label)) + label_decoration - 1);
  spot.target = target_button;
  spot.id = b.id;
  spot.button_kind = b.kind;
  const int16 bottom = static_cast<int16>(w.top + b.bottom - 1);
  const int16 right = static_cast<int16>(w.left + b.right - 1);
  switch (b.kind) {
    case button_press_area:
      spot.bottom = bottom;
      spot.right = right;
      add_hot_spot(call.press_spots, spot);
      break;
    case button_release_area:
      spot.bottom = bottom;
      spot.right = right;
      add_hot_spot(call.release_spots, spot);
      break;
    case button_vertical_scroll_bar:
      spot.bottom = bottom;
      spot.right = spot.left;
      add_hot_spot(call.press_spots, spot);
      break;
    case button_horizontal_scroll_bar:
      spot.right = right;
      add_hot_spot(call.press_spots, spot);
      break;
    // Push buttons, check boxes and option buttons need both tables: the press moves the cursor or
    // changes the look, and the release reports the button.
    default:
      add_hot_spot(call.press_spots, spot);
      add_hot_spot(call.release_spots, spot);
      break;
  }
}

// A field 10 cells wide at interior column 3 of a window whose left is 20 covers columns 22 to 32,
// eleven cells.
void add_edit_field_spot(DialogCall& call, const WindowRecord& w, const EditFieldRecord& f) {
  const auto row = static_cast<int16>(w.top + f.row - 1);
  // The field's cells and the one to their right, where the cursor can stand.
  add_hot_spot(call.press_spots, {.top = row,
                                  .bottom = row,
                                  .left = static_cast<int16>(w.left + f.column - 1),
                                  .right = static_cast<int16>(w.left + f.column + f.width - 1),
                                  .target = target_edit_field,
                                  .id = f.id});
}

// Remembers the cell so that end_press_look can put the cursor back there after redrawing a
// button.
void set_visible_cursor(DialogCall& call, ScreenCell cell) {
  set_cursor(cell.row, cell.column, 1);
  call.last_cursor = cell;
}

// Does nothing when no button is pressed, so every way out of a press can call it without checking
// first.
void end_press_look(DialogCall& call) {
  if (!call.press_look.active) {
    return;
  }
  set_button_state(call.press_look.button, call.press_look.old_state);
  call.press_look.active = false;
  set_visible_cursor(call, call.last_cursor);
}

// Only one push button looks pressed: the one under the held mouse button.
void press_push_button(DialogCall& call, const HotSpot& spot) {
  // While the pointer stays on the same button nothing is redrawn, although this runs on every
  // poll. When it moves to another push button, the earlier one must get its old state back before
  // look is overwritten, since look holds the only copy of that state.
  PressLook& look = call.press_look;
  if (!look.active || look.button != spot.id) {
    if (look.active) {
      set_button_state(look.button, look.old_state);
    }
    look = {.active = true, .button = spot.id, .old_state = get_button_state(spot.id)};
    set_button_state(spot.id, push_pressed);
  }
  set_visible_cursor(call, {spot.top, static_cast<int16>(spot.left + 1)});
}

// -1 on the first cell, -2 on the last, else the distance from the first.
int16 scroll_position(int at, int first, int last) {
  // On a bar from row 5 to row 12, row 5 gives -1, row 12 gives -2 and row 8 gives 3. The first
  // cell is tested first, so a bar of one cell gives -1.
  if (at == first) {
    return scroll_first_cell;
  }
  if (at == last) {
    return scroll_last_cell;
  }
  return static_cast<int16>(at - first);
}

void report_button(DialogCall& call, int16 id) {
  pending_event.button = id;
  finish_call(call, event_button);
}

// Areas and scroll bars report on the press itself, which ends the call. Push buttons, check boxes
// and option buttons only show the cursor here and leave the event to release_on.
void press_button(DialogCall& call, const HotSpot& spot, int row, int column) {
  switch (spot.button_kind) {
    case button_push:
      press_push_button(call, spot);
      break;
    case button_check_box:
    case button_option:
      set_visible_cursor(call, {spot.top, static_cast<int16>(spot.left + 1)});
      break;
    case button_press_area:
      end_press_look(call);
      // Counted from 1 within the area: a press on row 8 of an area starting at row 6 reports row
      // 3.
      pending_event.row = static_cast<int16>(row - spot.top + 1);
      pending_event.column = static_cast<int16>(column - spot.left + 1);
      report_button(call, spot.id);
      break;
    case button_vertical_scroll_bar:
      end_press_look(call);
      pending_event.scroll_position = scroll_position(row, spot.top, spot.bottom);
      report_button(call, spot.id);
      break;
    case button_horizontal_scroll_bar:
      end_press_look(call);
      pending_event.scroll_position = scroll_position(column, spot.left, spot.right);
      report_button(call, spot.id);
      break;
    default:
      break;
  }
}

// Buttons return early because press_button deals with the press look itself. The other targets
// that end the call fall through to end_press_look, so a push button the pointer was dragged from
// does not stay pressed.
void press_hot_spot(DialogCall& call, const HotSpot& spot, int row, int column) {
  switch (spot.target) {
    case target_button:
      press_button(call, spot, row, column);
      return;
    case target_edit_field:
      pending_event.edit_field = spot.id;
      finish_call(call, event_edit_field);
      break;
    case target_resize_corner:
      // Returns only after the drag has ended with the left button up. Finishing the call then
      // keeps run_mouse_step from also treating that release as a click.
      resize_window_by_corner(call.window, row, column);
      finish_call(call, event_resized);
      break;
    case target_title_bar:
      set_cursor(CursorSetting{.visible = 0});
      move_window_by_title(call.window, row, column);
      finish_call(call, event_moved);
      break;
    default:
      return;
  }
  end_press_look(call);
}

// Only the cell where the button comes up counts, not where the press began. A release that hits
// no release spot and no other window records nothing, and the call goes on.
void release_on(DialogCall& call, int row, int column) {
  if (const int16 hit = hit_hot_spot(call.release_spots, row, column)) {
    const HotSpot& spot = call.release_spots.spots[hit];
    if (spot.target == target_close_box) {
      finish_call(call, event_close_box);
    } else {
      report_button(call, spot.id);
    }
    return;
  }
  // Modal windows and style 0 keep clicks elsewhere to themselves.
  if (window_table[call.window].style <= 0) {
    return;
  }
  const int16 other = window_at(row, column);
  if (other != 0 && other != call.window) {
    pending_event.window = other;
    finish_call(call, event_other_window);
  }
}

// A working rectangle of an interior being dragged, and the four screen
// strips its outline covers.
struct DragOutline {
  // These four are the interior's edges; the outline is drawn one cell outside them.
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  ScreenBox top_line;
  ScreenBox bottom_line;
  ScreenBox left_column;
  ScreenBox right_column;
};

// All four strips are saved before the box is drawn. The corner cells belong to two strips each,
// and saving first gives both copies the same background, so the order of restoring does not
// matter.
void draw_outline(DragOutline& o, const WindowRecord& w, const Text& style) {
  save_background(o.top - 1, o.left - 1, o.top - 1, o.right + 1, o.top_line);
  save_background(o.bottom + 1, o.left - 1, o.bottom + 1, o.right + 1, o.bottom_line);
  save_background(o.top - 1, o.left - 1, o.bottom + 1, o.left - 1, o.left_column);
  save_background(o.top - 1, o.right + 1, o.bottom + 1, o.right + 1, o.right_column);
  draw_box(o.top - 1, o.left - 1, o.bottom + 1, o.right + 1, w.highlight_foreground,
           w.frame_background, style, no_fill);
}

// The strips go back to places worked out from the edges, so this must run before the edges
// change.
void erase_outline(const DragOutline& o) {
  restore_background(o.top - 1, o.left - 1, o.top_line);
  restore_background(o.bottom + 1, o.left - 1, o.bottom_line);
  restore_background(o.top - 1, o.left - 1, o.left_column);
  restore_background(o.top - 1, o.right + 1, o.right_column);
}

// Moves the outline with the pointer until the left button comes up: the
// whole rectangle, or only its bottom-right corner.
void follow_pointer(DragOutline& o, const WindowRecord& w, const Text& style, int row, int column,
                    bool whole) {
  // Starts as held so that the pointer is polled at least once.
  int16 left_down = true_flag;
  while (left_down != 0) {
    int16 new_row = 0;
    int16 new_column = 0;
    int16 right_down = 0;
    mouse_poll(new_row, new_column, left_down, right_down);
    // The loop condition is still tested after this, so a release without movement ends the drag.
    if (new_row == row && new_column == column) {
      continue;
    }
    // The pointer is hidden while the strips are saved and restored, or its image could end up in
    // the saved background.
    mouse_hide();
    erase_outline(o);
    // Edges shift by the pointer's steps, not to its position, so the window keeps its place
    // relative to the pointer. Nothing is clamped here: the caller must set the mouse limits
    // first.
    if (whole) {
      o.top += new_row - row;
      o.left += new_column - column;
    }
    o.bottom += new_row - row;
    o.right += new_column - column;
    row = new_row;
    column = new_column;
    draw_outline(o, w, style);
    mouse_show();
  }
}

bool has_shadow(const Text& style) {
  return style.find(shadow_mark) != Text::npos;
}

// Takes the window off the screen, keeping its image.
void lift_window(int handle, const Text& style) {
  // The image has to be saved before the background is put back over it. The pointer is left
  // hidden, and the caller shows it again once the outline is drawn.
  mouse_hide();
  save_window_image(handle);
  restore_under_window(handle);
  if (has_shadow(style)) {
    remove_shadow();
  }
}

DragOutline outline_of(const WindowRecord& w) {
  return {.top = w.top, .left = w.left, .bottom = w.bottom, .right = w.right};
}

void free_pointer() {
  // Limits set for a drag stay in force until replaced, so both drags end by opening the whole
  // screen again.
  mouse_set_limits(1, 1, last_screen_row, last_screen_column);
}

}  // namespace

void build_hot_spots(DialogCall& call) {
  call.press_spots = {};
  call.release_spots = {};
  const WindowRecord& w = window_table[call.window];
  const Text style = frame_style_text(w.style);
  const auto frame_top = static_cast<int16>(w.top - 1);
  // The mark positions count from 1 and the style text is indexed from 0.
  if (style[style_close_box_position - 1] == close_box_mark) {
    const auto column = static_cast<int16>(w.left - 1);
    add_hot_spot(call.release_spots, {.top = frame_top,
                                      .bottom = frame_top,
                                      .left = column,
                                      .right = column,
                                      .target = target_close_box,
                                      .id = call.window});
  }
  if (style[style_resize_position - 1] == resize_mark) {
    const auto row = static_cast<int16>(w.bottom + 1);
    const auto column = static_cast<int16>(w.right + 1);
    add_hot_spot(call.press_spots, {.top = row,
                                    .bottom = row,
                                    .left = column,
                                    .right = column,
                                    .target = target_resize_corner});
  }
  if (style[style_drag_bar_position - 1] == drag_bar_mark) {
    add_hot_spot(call.press_spots, {.top = frame_top,
                                    .bottom = frame_top,
                                    .left = w.left,
                                    .right = w.right,
                                    .target = target_title_bar});
  }
  for (int i = 1; i <= button_count; ++i) {
    if (button_table[i].window == call.window) {
      add_button_spots(call, w, button_table[i]);
    }
  }
  for (int i = 1; i <= edit_field_count; ++i) {
    if (edit_field_table[i].window == call.window) {
      add_edit_field_spot(call, w, edit_field_table[i]);
    }
  }
}

int16 hit_hot_spot(const HotSpotTable& table, int row, int column) {
  for (int16 i = 1; i <= table.count; ++i) {
    const HotSpot& s = table.spots[i];
    // All four edges belong to the spot. Where spots overlap, the one added first wins, so the
    // order in build_hot_spots sets the priority.
    if (s.top <= row && row <= s.bottom && s.left <= column && column <= s.right) {
      return i;
    }
  }
  return 0;
}

// With the left button up this only places the focus cursor, and only in button mode. With it
// held, the step does not return until the button comes up, the pointer reaches the menu bar's row
// or an event ends the call.
void run_mouse_step(DialogCall& call) {
  int16 row = 0;
  int16 column = 0;
  int16 left_down = 0;
  int16 right_down = 0;
  mouse_poll(row, column, left_down, right_down);
  if (left_down != 0) {
    while (left_down != 0 && row != menu_bar_row && !call.done) {
      if (const int16 hit = hit_hot_spot(call.press_spots, row, column)) {
        press_hot_spot(call, call.press_spots.spots[hit], row, column);
      } else {
        end_press_look(call);
      }
      mouse_poll(row, column, left_down, right_down);
    }
    // A press that already ended the call, or a pointer that left for the menu bar, must not count
    // as a click.
    if (row != menu_bar_row && left_down == 0 && !call.done) {
      release_on(call, row, column);
    }
    // Also when the pointer left for the menu bar with the button held: a
    // push button never stays pressed once the press loop is left.
    end_press_look(call);
  }
  if (!call.edit_mode) {
    // Worked out again from the tables because the step may have moved the window or closed its
    // buttons.
    call.last_cursor = focus_cell(call);
    place_focus_cursor(call.last_cursor);
  }
}

void move_window_by_title(int handle, int row, int column) {
  WindowRecord& w = window_table[handle];
  const Text style = frame_style_text(w.style);
  lift_window(handle, style);
  DragOutline outline = outline_of(w);
  draw_outline(outline, w, style);
  draw_window_title();
  mouse_show();
  // The frame stays on rows 2-25 and columns 1-80.
  mouse_set_limits(first_frame_row, column - w.left + 2,
                   last_screen_row - 1 - window_height(handle),
                   column - w.right + last_screen_column - 1);
  follow_pointer(outline, w, style, row, column, true);
  mouse_hide();
  erase_outline(outline);
  // The table must hold the new place before the next two calls, which know the window only by its
  // handle. The background there is saved before the image covers it.
  w.top = static_cast<int16>(outline.top);
  w.left = static_cast<int16>(outline.left);
  w.bottom = static_cast<int16>(outline.bottom);
  w.right = static_cast<int16>(outline.right);
  save_under_window(handle);
  restore_window_image(handle);
  if (has_shadow(style)) {
    draw_shadow();
  }
  saved_screens[handle][window_image].clear();
  mouse_show();
  free_pointer();
}

void resize_window_by_corner(int handle, int row, int column) {
  // Done while the window is still on the screen, since closing a button also erases it.
  close_button(0);
  WindowRecord& w = window_table[handle];
  const Text style = frame_style_text(w.style);
  lift_window(handle, style);
  DragOutline outline = outline_of(w);
  draw_outline(outline, w, style);
  mouse_show();
  // The pointer holds the frame's corner, one cell outside the interior. With top 5 the lowest row
  // allowed is 8, which puts the bottom at 7 and leaves three rows.
  mouse_set_limits(w.top + min_resized_rows, w.left + min_resized_columns, last_screen_row,
                   last_screen_column);
  follow_pointer(outline, w, style, row, column, false);
  mouse_hide();
  erase_outline(outline);
  if (has_shadow(style)) {
    remove_shadow();
  }
  restore_under_window(handle);
  w.bottom = static_cast<int16>(outline.bottom);
  w.right = static_cast<int16>(outline.right);
  save_under_window(handle);
  // Unlike a move, a resize does not put the saved image back: the frame and title are drawn anew
  // at the new size.
  draw_box(w.top - 1, w.left - 1, w.bottom + 1, w.right + 1, w.frame_foreground, w.frame_background,
           style, no_fill);
  saved_screens[handle][window_image].clear();
  draw_window_title();
  if (has_shadow(style)) {
    draw_shadow();
  }
  mouse_show();
  free_pointer();
}

}  // namespace morvo
