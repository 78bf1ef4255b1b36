// The key poll behind which the menu bar runs: one key read without waiting,
// offered to the shortcut keys, and the interactive menu loop started by the
// Alt key or by the left button held on row 1.
#pragma once

#include <string_view>

#include "console/text.h"
#include "menu/menu_bar.h"

namespace morvo {

// What the poll returns when a choice is pending; no key reads as this.
inline constexpr std::string_view menu_choice_key = "menu";

// Actions of query_menu_choice.
constexpr int take_pending_menu = 0;  // takes the choice, returns its menu
constexpr int taken_choice_item = 1;  // the item of the choice last taken
constexpr int is_choice_pending = 2;  // true when a choice waits

// Events of the menu loop besides upper-cased characters and other keys.
inline constexpr std::string_view menu_event_escape = "escape";
inline constexpr std::string_view menu_event_enter = "enter";
inline constexpr std::string_view menu_event_up = "up";
inline constexpr std::string_view menu_event_down = "down";
inline constexpr std::string_view menu_event_left = "left";
inline constexpr std::string_view menu_event_right = "right";
inline constexpr std::string_view menu_event_alt_released = "altReleased";
inline constexpr std::string_view menu_event_mouse = "mouse";

// One run of the menu loop.
struct MenuLoopState {
  int16 current_menu = 0;  // 0: none
  int16 current_item = 0;  // 0: the title on the bar
  int16 mouse_mode = false_flag;
  int16 loop_done = false_flag;
  int16 alt_up_seen = false_flag;
  int16 alt_tap_pending = false_flag;
  PullDownState pull_down;
  int16 pointer_row = 0;
  int16 pointer_column = 0;
  int16 left_down = false_flag;
  int16 right_down = false_flag;
};

// "menu" when a choice is pending after the call, else the key read ("" for
// none).
Text read_key_or_menu();
int16 query_menu_choice(int action);
// Runs the menu loop when Alt goes down or the left button is held on row 1.
void check_menu_triggers();
// Leaves a choice in pending_menu and pending_item, or clears them.
void run_menu_loop();
// The next non-empty event of the loop; polls keyboard and mouse until then.
Text read_menu_event(MenuLoopState& state);

}  // namespace morvo
