/*
 * Holds the menu bar's state in global tables and guards the changes made to it; nothing is drawn
 * here. Titles and items start hidden in reset_menus, are filled by define_menu_entry and then
 * change through set_menu_entry_state or toggle_menu_tick, where a number outside the tables is
 * dropped silently but a wrong state sounds a tone. Shortcut keys live apart in a packed byte
 * string: bind_shortcut_key puts new entries at its front, and match_shortcut_key searches from
 * there and leaves the item found in pending_menu and pending_item.
 */
#include "menu/menu_tables.h"

#include "console/console.h"
#include "menu/menu_bar.h"
#include "mouse/mouse.h"

namespace morvo {

std::array<MenuTitleRecord, max_menus + 1> title_table;
std::array<std::array<MenuItemRecord, max_menu_items + 1>, max_menus + 1> item_table;
ShortcutTable shortcut_table(shortcut_table_bytes, '\0');
MenuColors menu_colors;

int16 menu_bar_enabled = false_flag;
int16 pending_menu = 0;
int16 pending_item = 0;
int16 taken_menu = 0;
int16 taken_item = 0;
int16 alt_was_up = false_flag;

namespace {

constexpr int byte_mask = 0xFF;
constexpr int item_byte = 0;
constexpr int menu_byte = 1;
constexpr int key_bytes = 2;
const Text empty_entry(shortcut_entry_bytes, '\0');

bool menu_in_range(int menu) {
  return menu >= 1 && menu <= max_menus;
}
bool item_in_range(int item) {
  return item >= 0 && item <= max_menu_items;
}
bool entry_in_range(int menu, int item) {
  return menu_in_range(menu) && item_in_range(item);
}

void refuse(double frequency_hz) {
  play_tone(frequency_hz, refusal_tone_ticks);
}

bool title_state_valid(int state) {
  return state >= entry_hidden && state <= entry_enabled;
}
bool item_state_valid(int state) {
  return state >= entry_hidden && state <= entry_ticked;
}
// The states in which an item can be chosen or have its tick toggled; hidden and disabled items
// fail.
bool chosen_state(int state) {
  return state == entry_enabled || state == entry_ticked;
}

// One character c becomes c and byte 0; two characters stay; others are "".
Text normalise_key(std::string_view key) {
  if (key.size() == 1) return Text(key) + '\0';
  if (key.size() == 2) return Text(key);
  return "";
}

// The unsigned cast lets a byte above 127 compare equal to a masked number. The menu byte of entry
// 2, for example, is byte 2 * 4 + 1 = 9 of the table.
int entry_byte(int entry, int offset) {
  return static_cast<unsigned char>(shortcut_table[entry * shortcut_entry_bytes + offset]);
}

Text entry_key(int entry) {
  return shortcut_table.substr(entry * shortcut_entry_bytes + key_bytes, key_bytes);
}

bool entry_is(int entry, int menu, int item) {
  return entry_byte(entry, menu_byte) == (menu & byte_mask) &&
         entry_byte(entry, item_byte) == (item & byte_mask);
}

// Menu 0 is never a real menu, so the two number bytes settle this without a look at the key
// bytes.
bool entry_empty(int entry) {
  return entry_is(entry, 0, 0);
}

}  // namespace

// Makes the bar ready for definitions: entries are blank and hidden, with the access letter on the
// first character, and earlier key bindings are gone. Unlike reset_menu_module it leaves the bar
// enabled and the default colours set.
void reset_menus() {
  for (int m = 1; m <= max_menus; ++m) {
    MenuTitleRecord& title = title_table[m];
    title.text = spaces(menu_title_width);
    title.state = entry_hidden;
    title.box_right_column = 0;
    title.box_left_column = 0;
    title.bar_end_column = 0;
    title.bar_start_column = 0;
    title.item_width = 0;
    title.access_position = 1;
    for (int k = 1; k <= max_menu_items; ++k) {
      item_table[m][k] = MenuItemRecord{spaces(menu_item_width), entry_hidden, 0, 0, 1};
    }
  }
  mouse_reset();
  alt_was_up = true_flag;
  shortcut_table = Text(shortcut_table_bytes, '\0');
  menu_bar_enabled = true_flag;
  menu_colors = default_menu_colors;
}

// The access position is shortened before any check, so the caller's value can change even when
// the definition is then refused. With the text "Open" a position of 9 comes back as 4.
void define_menu_entry(int menu, int item, int state, std::string_view text, int& access_position) {
  if (access_position > text_length(text)) access_position = text_length(text);
  if (!entry_in_range(menu, item)) return;
  if (item == 0) {
    if (!title_state_valid(state)) return refuse(tone_title_definition_refused);
    MenuTitleRecord& title = title_table[menu];
    title.text = fixed_text(text, menu_title_width);
    title.state = static_cast<int16>(state);
    title.access_position = static_cast<int16>(access_position);
    return;
  }
  if (!item_state_valid(state)) return refuse(tone_item_definition_refused);
  MenuItemRecord& entry = item_table[menu][item];
  entry.text = fixed_text(text, menu_item_width);
  entry.state = static_cast<int16>(state);
  entry.access_position = static_cast<int16>(access_position);
}

void set_menu_entry_state(int menu, int item, int state) {
  // Callers pass valid numbers; anything else is ignored rather than read
  // outside the tables.
  if (!entry_in_range(menu, item)) return;
  // A title can only switch between disabled and enabled here. A hidden title or item is refused
  // whatever state is asked for, so define_menu_entry is the way to bring one into view.
  if (item == 0) {
    MenuTitleRecord& title = title_table[menu];
    bool allowed = (state == entry_disabled || state == entry_enabled);
    if (!allowed || title.state == entry_hidden) return refuse(tone_title_state_refused);
    title.state = static_cast<int16>(state);
    return;
  }
  MenuItemRecord& entry = item_table[menu][item];
  bool allowed = state >= entry_disabled && state <= entry_ticked;
  if (!allowed || entry.state == entry_hidden) return refuse(tone_item_state_refused);
  entry.state = static_cast<int16>(state);
}

void toggle_menu_tick(int menu, int item) {
  if (!entry_in_range(menu, item)) return;
  if (item == 0 || !chosen_state(item_table[menu][item].state)) return refuse(tone_tick_refused);
  MenuItemRecord& entry = item_table[menu][item];
  // The sum 1 + 2 minus the current state swaps the two: enabled 1 becomes 2, ticked 2 becomes 1.
  // This holds only because chosen_state has ruled out the other states.
  entry.state = static_cast<int16>(entry_enabled + entry_ticked - entry.state);
}

void set_menu_colors(int bar_foreground, int bar_background, int access_foreground,
                     int disabled_foreground, int cursor_foreground, int cursor_background,
                     int cursor_access_foreground) {
  menu_colors = MenuColors{
      static_cast<int16>(bar_foreground),          static_cast<int16>(bar_background),
      static_cast<int16>(access_foreground),       static_cast<int16>(disabled_foreground),
      static_cast<int16>(cursor_foreground),       static_cast<int16>(cursor_background),
      static_cast<int16>(cursor_access_foreground)};
}

// The old binding goes first, so an item keeps at most one key. The new entry is put in front and
// the string cut back to 100 bytes, which drops the oldest binding when all 25 entries are in use.
// Item 5 of menu 3 with key "q" is stored as the bytes 5, 3, 'q', 0.
void bind_shortcut_key(int menu, int item, std::string_view key) {
  Text normalised = normalise_key(key);
  unbind_shortcut_key(menu, item);
  if (normalised.empty()) return;
  Text entry;
  entry += static_cast<char>(item & byte_mask);
  entry += static_cast<char>(menu & byte_mask);
  entry += normalised;
  shortcut_table = (entry + shortcut_table).substr(0, shortcut_table_bytes);
}

void unbind_shortcut_key(int menu, int item) {
  for (int k = 0; k < shortcut_entries; ++k) {
    if (entry_is(k, menu, item)) {
      int start = k * shortcut_entry_bytes;
      // Closes the gap by moving later entries up, and adds four zero bytes so that the table
      // keeps its length. The searches rely on this packing, since they stop at the first empty
      // entry.
      shortcut_table = shortcut_table.substr(0, start) +
                       shortcut_table.substr(start + shortcut_entry_bytes) + empty_entry;
      return;
    }
    if (entry_empty(k)) return;
  }
}

// The first entry with the key decides, so when two items share a key the newer binding wins. If
// that item cannot be chosen the search still ends, and the older binding is not tried.
void match_shortcut_key(std::string_view key) {
  if (menu_bar_enabled == false_flag) return;
  Text normalised = normalise_key(key);
  if (normalised.empty()) return;
  for (int k = 0; k < shortcut_entries; ++k) {
    if (entry_key(k) == normalised) {
      int menu = entry_byte(k, menu_byte);
      int item = entry_byte(k, item_byte);
      // A key of two zero bytes equals the key of an empty entry; that entry's menu number 0 is
      // turned away here.
      if (!menu_in_range(menu) || item < 1 || item > max_menu_items) return;
      if (!chosen_state(item_table[menu][item].state)) return;
      pending_menu = static_cast<int16>(menu);
      pending_item = static_cast<int16>(item);
      return;
    }
    if (entry_key(k) == Text(key_bytes, '\0')) return;
  }
}

// Only the flag changes: bindings, entries and a choice already pending stay as they are until the
// bar is resumed.
void suspend_menu_bar() {
  menu_bar_enabled = false_flag;
}
void resume_menu_bar() {
  menu_bar_enabled = true_flag;
}

int16 is_separator_item(int menu, int item) {
  if (!menu_in_range(menu) || item < 1 || item > max_menu_items) return false_flag;
  // Labels are stored padded to the item width, so the padding has to go before the comparison.
  return trim_right(item_table[menu][item].text) == separator_label ? true_flag : false_flag;
}

Text menu_access_letter(int menu, int item) {
  if (!entry_in_range(menu, item)) return "";
  const Text& text = item == 0 ? title_table[menu].text : item_table[menu][item].text;
  int position =
      item == 0 ? title_table[menu].access_position : item_table[menu][item].access_position;
  // A record that was never defined after reset_menu_module has position 0 and so yields no
  // letter.
  if (position < 1 || position > text_length(text)) return "";
  return upper_case(mid_text(text, position, 1));
}

// Here states become 0, which is disabled rather than hidden, and the bar is off. Call reset_menus
// afterwards to make it usable.
void reset_menu_module() {
  title_table.fill(MenuTitleRecord{});
  for (auto& items : item_table) items.fill(MenuItemRecord{});
  shortcut_table = Text(shortcut_table_bytes, '\0');
  menu_colors = MenuColors{};
  menu_bar_enabled = false_flag;
  pending_menu = 0;
  pending_item = 0;
  taken_menu = 0;
  taken_item = 0;
  alt_was_up = false_flag;
  bar_column_map = Text(bar_column_map_bytes, '\0');
}

}  // namespace morvo
