#include "window/dialog_loop.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "console/console.h"
#include "general/general.h"
#include "menu/menu_events.h"
#include "mouse/mouse.h"
#include "pc/keys.h"
#include "window/dialog_call.h"
#include "window/dialog_mouse.h"
#include "window/edit_fields.h"
#include "window/window_tables.h"

namespace morvo {

PendingEvent pending_event;
LastEvent last_event;

namespace {

constexpr int first_typed_code = 32;

// Cursor shapes of an edit field, in scan lines.
constexpr int insert_start_line = 6;
constexpr int overwrite_start_line = 0;
constexpr int cursor_stop_line = 7;

struct KeyEvent {
  std::string_view key;
  int16 event;
};

// The key strings are defined before these tables, so they are set up first.
const std::array button_mode_keys{
    KeyEvent{pc::key_enter, event_enter},
    KeyEvent{pc::key_tab, event_tab},
    KeyEvent{pc::key_shift_tab, event_back_tab},
    KeyEvent{pc::key_escape, event_escape},
    KeyEvent{pc::key_up, event_up},
    KeyEvent{pc::key_down, event_down},
    KeyEvent{pc::key_left, event_left},
    KeyEvent{pc::key_right, event_right},
    KeyEvent{pc::key_space, event_space},
    KeyEvent{pc::key_home, event_home},
    KeyEvent{pc::key_end, event_end},
    KeyEvent{pc::key_page_up, event_page_up},
    KeyEvent{pc::key_page_down, event_page_down},
    KeyEvent{menu_choice_key, event_menu},
};

const std::array edit_mode_keys{
    KeyEvent{pc::key_enter, event_enter},
    KeyEvent{pc::key_tab, event_tab},
    KeyEvent{pc::key_shift_tab, event_back_tab},
    KeyEvent{pc::key_escape, event_escape},
    KeyEvent{pc::key_up, event_up},
    KeyEvent{pc::key_down, event_down},
    KeyEvent{menu_choice_key, event_menu},
};

// The event a key stands for, or 0.
template <std::size_t n>
int16 key_event(const std::array<KeyEvent, n>& table, std::string_view key) {
  for (const KeyEvent& entry : table) {
    if (entry.key == key) {
      return entry.event;
    }
  }
  return event_none;
}

// Modal windows keep the menu bar out of the dialog: they read the keyboard
// directly.
Text read_dialog_key(int16 window) {
  return window_table[window].style < 0 ? read_key() : read_key_or_menu();
}

void hide_cursor() {
  set_cursor(CursorSetting{.visible = 0});
}

void run_button_mode(DialogCall& call) {
  place_focus_cursor(focus_cell(call));
  while (!call.done) {
    run_mouse_step(call);
    if (const int16 event = key_event(button_mode_keys, read_dialog_key(call.window))) {
      finish_call(call, event);
    }
  }
  hide_cursor();
}

// The single-line editor of edit mode. The cursor stands before character
// first_visible + cursor_offset of the working text.
struct FieldEditor {
  int16 index = 0;  // in edit_field_table
  Text text;
  int first_visible = 1;
  int cursor_offset = 0;
  int16 insert_reference = 0;
  // Taken once a pass, when the cursor shows it: a key read later in the
  // pass is typed in the mode the user saw.
  bool insert = true;
};

const EditFieldRecord& field_of(const FieldEditor& editor) {
  return edit_field_table[editor.index];
}
int length_of(const FieldEditor& editor) {
  return text_length(editor.text);
}
int cursor_index(const FieldEditor& editor) {
  return editor.first_visible + editor.cursor_offset;
}

// The screen cell under the cursor, from the window's present place (the
// mouse may have moved the window during the call).
ScreenCell cursor_cell(const FieldEditor& editor) {
  const EditFieldRecord& f = field_of(editor);
  const WindowRecord& w = window_table[f.window];
  return {static_cast<int16>(w.top + f.row - 1),
          static_cast<int16>(w.left + f.column - 1 + editor.cursor_offset)};
}

void redraw_field(const FieldEditor& editor) {
  draw_edit_field(editor.index, editor.text, editor.first_visible);
}

// Shows the end of the text: the cursor after its last character, in the
// field's last cell when the text does not fit.
void show_text_end(FieldEditor& editor) {
  const int width = field_of(editor).width;
  const int length = length_of(editor);
  if (length >= width) {
    editor.first_visible = length - width + 2;
    editor.cursor_offset = width - 1;
  } else {
    editor.first_visible = 1;
    editor.cursor_offset = length;
  }
}

FieldEditor start_editor(int16 index) {
  FieldEditor editor;
  editor.index = index;
  const EditFieldRecord& f = field_of(editor);
  editor.text = edit_field_content(left_text(f.text, std::max<int>(f.max_length, 0)));
  editor.insert_reference = shift_key_down(insert_bit);
  show_text_end(editor);
  redraw_field(editor);
  return editor;
}

void cursor_right(FieldEditor& editor) {
  const EditFieldRecord& f = field_of(editor);
  ++editor.cursor_offset;
  const int index = cursor_index(editor);
  if (index > length_of(editor) + 1 || index > f.max_length + 1) {
    --editor.cursor_offset;
  } else if (editor.cursor_offset >= f.width) {
    ++editor.first_visible;
    --editor.cursor_offset;
    redraw_field(editor);
  }
}

void cursor_left(FieldEditor& editor) {
  --editor.cursor_offset;
  if (editor.cursor_offset < 0) {
    editor.cursor_offset = 0;
    if (editor.first_visible > 1) {
      --editor.first_visible;
      redraw_field(editor);
    }
  }
}

void delete_at_cursor(FieldEditor& editor) {
  const int index = cursor_index(editor);
  if (index <= length_of(editor)) {
    editor.text.erase(static_cast<std::size_t>(index - 1), 1);
    redraw_field(editor);
  }
}

// Removes the character before the cursor. The view scrolls back so that,
// where there is one, a character stays visible left of the cursor.
void backspace(FieldEditor& editor) {
  const int index = cursor_index(editor);
  if (index <= 1) {
    return;
  }
  editor.text.erase(static_cast<std::size_t>(index - 2), 1);
  if (editor.cursor_offset == 0 || (editor.cursor_offset == 1 && editor.first_visible > 1)) {
    --editor.first_visible;
  } else {
    --editor.cursor_offset;
  }
  redraw_field(editor);
}

// Prints one character on the cursor's cell in the field's colours.
void print_at_cursor(const FieldEditor& editor, char c) {
  const EditFieldRecord& f = field_of(editor);
  const ScreenCell cell = cursor_cell(editor);
  mouse_hide();
  set_color(f.foreground, f.background);
  set_cursor(cell.row, cell.column);
  print_text(Text(1, c));
  mouse_show();
}

void type_character(FieldEditor& editor, char c) {
  const int max_length = field_of(editor).max_length;
  const int length = length_of(editor);
  const int index = cursor_index(editor);
  if (editor.insert) {
    if (length >= max_length) {
      beep();
      return;
    }
    editor.text.insert(static_cast<std::size_t>(index - 1), 1, c);
    redraw_field(editor);
  } else if (index > length) {
    if (length >= max_length) {
      return;
    }
    editor.text += c;
    print_at_cursor(editor, c);
  } else {
    editor.text[static_cast<std::size_t>(index - 1)] = c;
    print_at_cursor(editor, c);
  }
  cursor_right(editor);
}

// Acts on one key of edit mode; returns the event it stands for, or 0.
int16 apply_edit_key(FieldEditor& editor, std::string_view key) {
  if (const int16 event = key_event(edit_mode_keys, key)) {
    return event;
  }
  if (key == pc::key_right) {
    cursor_right(editor);
  } else if (key == pc::key_left) {
    cursor_left(editor);
  } else if (key == pc::key_delete) {
    delete_at_cursor(editor);
  } else if (key == pc::key_backspace) {
    backspace(editor);
  } else if (key == pc::key_home) {
    editor.first_visible = 1;
    editor.cursor_offset = 0;
    redraw_field(editor);
  } else if (key == pc::key_end) {
    show_text_end(editor);
    redraw_field(editor);
  } else if (key == pc::key_ctrl_end) {
    editor.text = left_text(editor.text, cursor_index(editor) - 1);
    redraw_field(editor);
  } else if (key.size() == 1 && char_code(key) >= first_typed_code) {
    type_character(editor, key[0]);
  }
  return event_none;
}

void show_edit_cursor(FieldEditor& editor) {
  editor.insert = shift_key_down(insert_bit) == editor.insert_reference;
  const ScreenCell cell = cursor_cell(editor);
  const int start_line = editor.insert ? insert_start_line : overwrite_start_line;
  set_cursor(CursorSetting{.row = cell.row,
                           .column = cell.column,
                           .visible = 1,
                           .start_line = start_line,
                           .stop_line = cursor_stop_line});
}

void run_edit_mode(DialogCall& call, int16 field_index) {
  FieldEditor editor = start_editor(field_index);
  while (!call.done) {
    run_mouse_step(call);
    show_edit_cursor(editor);
    run_mouse_step(call);
    if (const int16 event = apply_edit_key(editor, read_dialog_key(call.window))) {
      finish_call(call, event);
    }
  }
  edit_field_table[editor.index].text = edit_field_stored_text(editor.text);
  set_cursor(
      CursorSetting{.visible = 0, .start_line = insert_start_line, .stop_line = cursor_stop_line});
}

}  // namespace

void run_dialog(int focus_button_id, int focus_edit_field_id) {
  const int16 window = get_current_window();
  if (window <= 0) {
    return;
  }
  DialogCall call;
  call.window = window;
  const int16 field_index = focus_edit_field_id > 0 ? find_edit_field(focus_edit_field_id) : 0;
  call.edit_mode = field_index > 0;
  if (focus_button_id > 0 && find_button(focus_button_id) > 0) {
    call.focus_button_id = static_cast<int16>(focus_button_id);
  }
  call.last_cursor = focus_cell(call);
  build_hot_spots(call);
  if (call.edit_mode) {
    run_edit_mode(call, field_index);
  } else {
    run_button_mode(call);
  }
  hide_cursor();
}

int16 dialog_event(int selector) {
  switch (selector) {
    case take_event:
      last_event = {pending_event.button,          pending_event.edit_field, pending_event.window,
                    pending_event.scroll_position, pending_event.row,        pending_event.column};
      pending_event = {.kind = pending_event.kind};
      return pending_event.kind;
    case event_button_id:
      return last_event.button;
    case event_edit_field_id:
      return last_event.edit_field;
    case event_window_handle:
      return last_event.window;
    case event_row:
      return last_event.row;
    case event_column:
      return last_event.column;
    case event_scroll_position:
      return last_event.scroll_position;
    default:
      return 0;
  }
}

void reset_dialog_module() {
  pending_event = {};
  last_event = {};
}

}  // namespace morvo
