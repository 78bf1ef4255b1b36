// The menu bar's data: the title and item tables, the seven menu colours, the
// shortcut-key table, and the pending choice that the menu loop and the
// shortcut keys leave for the application. Menus are 1..10, items 1..20;
// item 0 in an operation's arguments stands for the menu's title.
#pragma once

#include <array>
#include <string_view>

#include "console/text.h"

namespace morvo {

constexpr int max_menus = 10;
constexpr int max_menu_items = 20;
constexpr int menu_title_width = 15;
constexpr int menu_item_width = 30;

// Entry states. Titles use hidden, disabled and enabled only.
constexpr int16 entry_hidden = -1;
constexpr int16 entry_disabled = 0;
constexpr int16 entry_enabled = 1;
constexpr int16 entry_ticked = 2;

// The tick mark shown left of a ticked item's label.
constexpr int tick_char = 175;
// An item whose trimmed label is this is a separator line.
inline constexpr std::string_view separator_label = "-";

// The shortcut table: 25 entries of 4 bytes (item, menu, two key bytes),
// newest first, empty entries (four zero bytes) packed at the end.
constexpr int shortcut_entries = 25;
constexpr int shortcut_entry_bytes = 4;
constexpr int shortcut_table_bytes = shortcut_entries * shortcut_entry_bytes;
using ShortcutTable = Text;

// Refusal tones: the frequency names the operation that refused.
constexpr double refusal_tone_ticks = 40;
constexpr double tone_tick_refused = 2000;
constexpr double tone_title_definition_refused = 3000;
constexpr double tone_item_definition_refused = 4000;
constexpr double tone_title_state_refused = 5000;
constexpr double tone_item_state_refused = 6000;

struct MenuTitleRecord {
  Text text = Text(menu_title_width, ' ');
  int16 state = 0;
  int16 box_bottom_row = 0;    // last row of the open pull-down, shadow included
  int16 box_right_column = 0;  // the pull-down's right border
  int16 box_left_column = 0;   // the pull-down's left border
  int16 bar_end_column = 0;    // last column of the title's cell on row 1
  int16 bar_start_column = 0;  // first column of the title's cell on row 1
  int16 item_width = 0;        // longest visible item label
  int16 access_position = 0;   // 1-based position of the access letter in text
};

struct MenuItemRecord {
  Text text = Text(menu_item_width, ' ');
  int16 state = 0;
  // Row map of the pull-down, unrelated to this item: record (m, k) holds the
  // item shown on the k-th line of menu m's box, or 0.
  int16 slot_item = 0;
  int16 row = 0;  // screen row inside the pull-down
  int16 access_position = 0;
};

struct MenuColors {
  int16 bar_foreground = 0;
  int16 bar_background = 0;
  int16 access_foreground = 0;
  int16 disabled_foreground = 0;
  int16 cursor_foreground = 0;
  int16 cursor_background = 0;
  int16 cursor_access_foreground = 0;
};

inline constexpr MenuColors default_menu_colors{0, 7, 15, 8, 7, 0, 15};

// Entry 0 is never a menu; item_table[m][0] is never an item.
extern std::array<MenuTitleRecord, max_menus + 1> title_table;
extern std::array<std::array<MenuItemRecord, max_menu_items + 1>, max_menus + 1> item_table;
extern ShortcutTable shortcut_table;
extern MenuColors menu_colors;

extern int16 menu_bar_enabled;  // false: no menu loop, no shortcut matching
extern int16 pending_menu;      // a choice not yet taken; 0 and 0 when none
extern int16 pending_item;
extern int16 taken_menu;  // the choice last taken by the application
extern int16 taken_item;
extern int16 alt_was_up;  // Alt was up at the previous trigger check

void reset_menus();
// Stores a title (item 0) or an item. An access position past the text's
// end is shortened to its length and written back into the caller's value.
void define_menu_entry(int menu, int item, int state, std::string_view text, int& access_position);
void set_menu_entry_state(int menu, int item, int state);
void toggle_menu_tick(int menu, int item);
void set_menu_colors(int bar_foreground, int bar_background, int access_foreground,
                     int disabled_foreground, int cursor_foreground, int cursor_background,
                     int cursor_access_foreground);
// An empty key only removes the item's binding.
void bind_shortcut_key(int menu, int item, std::string_view key);
void unbind_shortcut_key(int menu, int item);
// Leaves the bound item as the pending choice when it is enabled or ticked.
void match_shortcut_key(std::string_view key);
void suspend_menu_bar();
void resume_menu_bar();

// Readers shared by the drawing and the menu loop.
int16 is_separator_item(int menu, int item);
// The upper-cased access letter of a title (item 0) or item, "" when its
// position lies outside the stored text.
Text menu_access_letter(int menu, int item);

// Every menu global back to its power-on state: blank, zeroed tables.
void reset_menu_module();

}  // namespace morvo
