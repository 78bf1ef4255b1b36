/*
 * Ends a dialog call by recording its event, and turns the focus button's table entry into the
 * screen cell where the cursor marks it.
 */
#include "window/dialog_call.h"

#include "console/console.h"
#include "window/dialog_loop.h"
#include "window/window_tables.h"

namespace morvo {

void finish_call(DialogCall& call, int16 kind) {
  pending_event.kind = kind;
  call.done = true;
}

ScreenCell focus_cell(const DialogCall& call) {
  if (call.focus_button_id <= 0) {
    return {};
  }
  // Looked up afresh each time, so a button closed during the call gives (0, 0) and the cursor is
  // hidden.
  const int16 index = find_button(call.focus_button_id);
  if (index == 0) {
    return {};
  }
  const ButtonRecord& b = button_table[index];
  const WindowRecord& w = window_table[call.window];
  const int first_column = w.left + b.left - 1;
  const int column = b.kind == button_press_area ? first_column : first_column + 1;
  return {static_cast<int16>(w.top + b.top - 1), static_cast<int16>(column)};
}

void place_focus_cursor(ScreenCell cell) {
  if (cell.row != 0 && cell.column != 0) {
    set_cursor(cell.row, cell.column, 1);
  } else {
    set_cursor(CursorSetting{.visible = 0});
  }
}

}  // namespace morvo
