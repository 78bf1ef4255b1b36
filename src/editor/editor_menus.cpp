/*
 * Builds the File and Options menus from tables and runs the command behind a chosen item.
 * define_menus hands the entries, one colour set and the shortcut keys to the menu module before
 * arranging the bar; it reads color_display, which must be set by then. dispatch_menu_choice takes
 * a choice and passes it to the file commands or to the statistic editor. Exit only sets
 * exit_requested, which the main loop tests.
 */
#include "editor/editor_menus.h"

#include <array>

#include "editor/main_program.h"
#include "editor/save_file.h"
#include "editor/statistic_dialog.h"
#include "menu/menu_bar.h"
#include "menu/menu_events.h"
#include "menu/menu_tables.h"
#include "window/alert_box.h"
#include "window/window_text.h"

namespace morvo {
namespace {

constexpr int horizontal_line = 196;

struct MenuEntryRecord {
  int menu;
  int item;
  const char* text;
  int access_position;
};

// Item 0 holds the title of the menu itself. The last field is the 1-based place of the access
// letter, which differs within a menu: Stealth uses its t because Stamina has the S, and Thrust
// its r because the t is then taken.
constexpr std::array<MenuEntryRecord, 14> menu_entries = {{
    {file_menu, 0, "File", 1},
    {file_menu, view_item, "View", 1},
    {file_menu, save_item, "Save", 1},
    {file_menu, about_item, "About...", 1},
    {file_menu, 4, "-", 1},
    {file_menu, exit_item, "Exit  Ctrl+X", 2},
    {options_menu, 0, "Options", 1},
    {options_menu, stat_stamina, "Stamina", 1},
    {options_menu, stat_gold, "Gold", 1},
    {options_menu, stat_defense, "Defense", 1},
    {options_menu, stat_stealth, "Stealth", 2},
    {options_menu, stat_chop, "Chop", 1},
    {options_menu, stat_swing, "Swing", 2},
    {options_menu, stat_thrust, "Thrust", 3},
}};

// bar, bar background, access, disabled, cursor, cursor background,
// cursor access.
using MenuColourSet = std::array<int, 7>;
constexpr MenuColourSet colour_menu_colours = {0, 7, 4, 8, 15, 0, 12};
constexpr MenuColourSet mono_menu_colours = {0, 7, 15, 8, 7, 0, 15};

struct ShortcutRecord {
  int menu;
  int item;
  const char* key;
};

// The key "\x18" is code 24, Ctrl+X. Chop, Swing and Thrust have no shortcut and are reached
// through the menu.
constexpr std::array<ShortcutRecord, 5> shortcuts = {{
    {file_menu, exit_item, "\x18"},
    {options_menu, stat_stamina, "1"},
    {options_menu, stat_gold, "2"},
    {options_menu, stat_defense, "3"},
    {options_menu, stat_stealth, "4"},
}};

// The statistics box: interior rows 6-16, columns 29-51.
constexpr int stats_top = 6;
// The interior is 11 rows by 23 columns; stats_text needs nine lines, so a longer list of
// statistics soon needs a taller box.
constexpr int stats_left = 29;
constexpr int stats_bottom = 16;
constexpr int stats_right = 51;

// The About box: interior rows 8-17, columns 12-68.
constexpr int about_top = 8;
constexpr int about_left = 12;
constexpr int about_bottom = 17;
constexpr int about_right = 68;

// The empty first label lets statistic numbers, which start at 1, index the table directly.
constexpr std::array<const char*, statistic_count + 1> stats_labels = {
    "",           " Stamina: ", " Gold   : ", " Defense: ",
    " Stealth: ", " Chop   : ", " Swing  : ", " Thrust : ",
};

void dispatch_file_command(int item) {
  switch (item) {
    case view_item:
      show_stats();
      break;
    case save_item:
      write_save_file();
      break;
    case about_item:
      show_about();
      break;
    case exit_item:
      exit_requested = true_flag;
      break;
    default:
      break;
  }
}

// Options item numbers double as indexes into statistic_table and stat_text, so the two numberings
// must stay equal. The check keeps out the title's item 0 and numbers past the tables.
void edit_statistic_item(int item) {
  if (item < 1 || item > statistic_count) return;
  const StatisticRecord& stat = statistic_table[item];
  edit_statistic(stat_text[item], stat.largest, stat.title);
}

}  // namespace

void define_menus() {
  for (const MenuEntryRecord& e : menu_entries) {
    int access = e.access_position;
    define_menu_entry(e.menu, e.item, entry_enabled, e.text, access);
  }
  const MenuColourSet& c = color_display == true_flag ? colour_menu_colours : mono_menu_colours;
  set_menu_colors(c[0], c[1], c[2], c[3], c[4], c[5], c[6]);
  for (const ShortcutRecord& s : shortcuts) bind_shortcut_key(s.menu, s.item, s.key);
  arrange_menu_bar();
}

void dispatch_menu_choice() {
  // The menu query takes the pending choice and the item query then asks about the choice taken,
  // so their order matters.
  const int menu = query_menu_choice(take_pending_menu);
  const int item = query_menu_choice(taken_choice_item);
  if (menu == file_menu) dispatch_file_command(item);
  if (menu == options_menu) edit_statistic_item(item);
}

Text stats_text() {
  Text t = " Morvo's Current Stats|" + repeat_char(stats_right - stats_left + 1, horizontal_line);
  // The brackets join label and value into a Text first; "|" + label alone would add two pointers
  // and not compile.
  for (int stat = 1; stat <= statistic_count; ++stat)
    t += "|" + (stats_labels[stat] + stat_text[stat]);
  return t;
}

void show_stats() {
  show_alert(print_mode_wrap, stats_text(), stats_top, stats_left, stats_bottom, stats_right, "OK",
             "", "");
}

Text about_text() {
  // The rule is as wide as the interior: columns 12 to 68 make 57 characters.
  const Text rule = repeat_char(about_right - about_left + 1, horizontal_line);
  return Text(" morvo-edit ") + program_version + "|" + rule +
         "| Edits the saved game of Morvo The Valdorian, SAVE.DAT."
         "||"
         " Alt or F10      open the menus|"
         " Access letters  choose a menu or an item|"
         " 1 to 4          edit Stamina, Gold, Defense, Stealth|"
         " Ctrl+X          leave without saving";
}

void show_about() {
  show_alert(print_mode_cut, about_text(), about_top, about_left, about_bottom, about_right, "OK",
             "", "");
}

}  // namespace morvo
