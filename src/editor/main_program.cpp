/*
 * Runs the editor from start to end: resets the modules, loads the save file, draws the desktop,
 * serves menu choices until an exit is requested, then clears the screen and ends the run. Loading
 * comes before the screen setup, so a missing save file ends the run before the desktop is drawn.
 * Leaving does not save.
 */
#include "editor/main_program.h"

#include "console/console.h"
#include "editor/editor_menus.h"
#include "editor/save_file.h"
#include "menu/menu_bar.h"
#include "menu/menu_events.h"
#include "menu/menu_tables.h"
#include "mouse/mouse.h"
#include "window/dialog_loop.h"
#include "window/window_tables.h"

namespace morvo {

const char* const title_line =
    "                 **  Morvo The Valdorian - "
    "Saved Game Editor  **                ";

int16 color_display = true_flag;
int16 exit_requested = false_flag;

namespace {

constexpr int text_rows = 25;
constexpr int title_row = 25;
constexpr int desktop_foreground = 15;
constexpr int colour_desktop_background = 1;
constexpr int mono_desktop_background = 0;

void create_tables() {
  reset_console_module();
  reset_mouse_module();
  reset_menu_module();
  reset_window_module();
  reset_dialog_module();
  reset_editor_module();
}

// Pending choices are used up before the exit flag is tested again, so a choice still waiting
// after Exit is also run.
void run_main_loop() {
  exit_requested = false_flag;
  while (exit_requested == false_flag) {
    read_key_or_menu();
    while (query_menu_choice(is_choice_pending) != false_flag) dispatch_menu_choice();
  }
}

[[noreturn]] void shut_down() {
  mouse_hide();
  set_color(7, 0);
  clear_screen();
  end_program(pc::exit_normal);
}

}  // namespace

void set_up_screen() {
  // Case does not matter, but the tail must be exactly MONO. This has to precede define_menus,
  // which picks its colours by the flag.
  color_display = upper_case(command_tail()) == "MONO" ? false_flag : true_flag;
  set_text_lines(text_rows);
  reset_menus();
  init_window_tables();
  define_menus();
  set_color(desktop_foreground,
            color_display == true_flag ? colour_desktop_background : mono_desktop_background);
  clear_screen();
  set_color(0, 7);
  set_cursor(title_row, 1);
  print_text(title_line);
  paint_menu_bar();
  mouse_show();
}

void main_program() {
  create_tables();
  load_save_file();
  set_up_screen();
  run_main_loop();
  shut_down();
}

void reset_editor_module() {
  color_display = true_flag;
  exit_requested = false_flag;
  reset_save_file_module();
}

}  // namespace morvo
