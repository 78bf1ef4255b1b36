/*
 * Turns keys, the Alt key and the mouse into menu choices. read_key_or_menu reads a key and calls
 * check_menu_triggers, which starts run_menu_loop on a fresh Alt press or a left button held on
 * the bar. The loop runs keyboard or mouse passes, both acting on one MenuLoopState, until choose
 * or cancel sets loop_done. The result waits in pending_menu and pending_item, and
 * query_menu_choice hands it out: the menu must be taken first, then the item.
 */
#include "menu/menu_events.h"

#include "console/console.h"
#include "general/general.h"
#include "mouse/mouse.h"
#include "pc/keys.h"

namespace morvo {

namespace {

constexpr int key_escape = 27;
constexpr int key_enter = 13;
constexpr int key_blank = 32;
constexpr char scan_up = 'H';
constexpr char scan_down = 'P';
constexpr char scan_left = 'K';
constexpr char scan_right = 'M';

bool chosen_state(int state) {
  return state == entry_enabled || state == entry_ticked;
}
bool in_pull_down(const MenuLoopState& s) {
  return s.current_item != 0;
}

// n brought into 1..count, going round.
int wrap(int n, int count) {
  // C++ remainders of negative numbers are not positive, hence the second one: with a count of 5,
  // 0 becomes 5 and 6 becomes 1.
  return ((n - 1) % count + count) % count + 1;
}

// Where a step search starts: number 0 lies before 1 going forward and after
// the last going back.
int search_start(int current, int step, int count) {
  // Going back from 0 among 5, the search starts at 6 and tries 5 first; starting at 0 it would
  // wrap to 4 and skip the last.
  return current == 0 && step < 0 ? count + 1 : current;
}

// Disabled items count too: the highlight may rest on them, and act_enter answers with a beep.
bool item_selectable(int menu, int item) {
  return item_table[menu][item].state != entry_hidden &&
         is_separator_item(menu, item) == false_flag;
}

// Steps through the items from the current one; after a full round without
// a selectable item the current one stays.
void step_item(MenuLoopState& s, int step) {
  int item = search_start(s.current_item, step, max_menu_items);
  for (int n = 0; n < max_menu_items; ++n) {
    item = wrap(item + step, max_menu_items);
    if (item_selectable(s.current_menu, item)) {
      s.current_item = static_cast<int16>(item);
      return;
    }
  }
}

// The same for titles: the next enabled one, or the current after a round.
void step_menu(MenuLoopState& s, int step) {
  int menu = search_start(s.current_menu, step, max_menus);
  for (int n = 0; n < max_menus; ++n) {
    menu = wrap(menu + step, max_menus);
    if (title_table[menu].state == entry_enabled) {
      s.current_menu = static_cast<int16>(menu);
      return;
    }
  }
}

// Leaves an open pull-down on the screen, so a caller that may have one closes it first.
void cancel(MenuLoopState& s) {
  pending_menu = 0;
  pending_item = 0;
  s.loop_done = true_flag;
}

void choose(MenuLoopState& s) {
  close_pull_down(s.current_menu, s.pull_down);
  pending_menu = s.current_menu;
  pending_item = s.current_item;
  s.loop_done = true_flag;
}

void poll_pointer(MenuLoopState& s) {
  mouse_poll(s.pointer_row, s.pointer_column, s.left_down, s.right_down);
}

void act_down(MenuLoopState& s) {
  if (in_pull_down(s)) {
    step_item(s, 1);
    return;
  }
  if (title_table[s.current_menu].state != entry_enabled) {
    beep();
    return;
  }
  hide_access_letters();
  open_pull_down(s.current_menu, s.pull_down);
  s.current_item = 0;
  step_item(s, 1);
}

void act_sideways(MenuLoopState& s, int step) {
  // Read before closing, which clears the flag; closing in turn must come before step_menu, as it
  // needs the old menu number.
  bool was_open = s.pull_down.pull_down_open != false_flag;
  close_pull_down(s.current_menu, s.pull_down);
  step_menu(s, step);
  if (!was_open) return;
  s.current_item = 0;
  act_down(s);
}

void act_enter(MenuLoopState& s) {
  if (!in_pull_down(s)) return act_down(s);
  if (chosen_state(item_table[s.current_menu][s.current_item].state)) return choose(s);
  beep();
}

void act_alt_released(MenuLoopState& s) {
  // An Alt release in an open pull-down goes back to the bar; with none open it ends the loop.
  if (s.pull_down.pull_down_open == false_flag) return cancel(s);
  close_pull_down(s.current_menu, s.pull_down);
  s.current_item = 0;
  show_access_letters();
}

void act_mouse(MenuLoopState& s) {
  // current_menu is kept, so track_bar leaves an open box alone while the pointer is on the same
  // title.
  s.mouse_mode = true_flag;
  s.current_item = 0;
  if (s.pull_down.pull_down_open == false_flag) hide_access_letters();
}

void act_access_letter(MenuLoopState& s, std::string_view letter) {
  if (!in_pull_down(s)) {
    // The search includes the current title and goes round once, so among titles sharing a letter
    // the current one wins.
    int menu = s.current_menu == 0 ? 1 : s.current_menu;
    for (int n = 0; n < max_menus; ++n, menu = wrap(menu + 1, max_menus)) {
      if (title_table[menu].state == entry_enabled && menu_access_letter(menu, 0) == letter) {
        s.current_menu = static_cast<int16>(menu);
        return act_down(s);
      }
    }
    return;
  }
  int item = s.current_item;
  for (int n = 0; n < max_menu_items; ++n, item = wrap(item + 1, max_menu_items)) {
    // Unlike the arrow keys, a letter passes over disabled items, and a match is chosen at once.
    if (chosen_state(item_table[s.current_menu][item].state) &&
        is_separator_item(s.current_menu, item) == false_flag &&
        menu_access_letter(s.current_menu, item) == letter) {
      s.current_item = static_cast<int16>(item);
      return choose(s);
    }
  }
}

void dispatch_event(MenuLoopState& s, std::string_view event) {
  if (event == menu_event_enter) return act_enter(s);
  if (event == menu_event_up) {
    if (in_pull_down(s)) step_item(s, -1);
    return;
  }
  if (event == menu_event_down) return act_down(s);
  if (event == menu_event_left) return act_sideways(s, -1);
  if (event == menu_event_right) return act_sideways(s, 1);
  if (event == menu_event_escape) {
    close_pull_down(s.current_menu, s.pull_down);
    return cancel(s);
  }
  if (event == menu_event_alt_released) return act_alt_released(s);
  if (event == menu_event_mouse) return act_mouse(s);
  act_access_letter(s, event);
}

void keyboard_pass(MenuLoopState& s) {
  draw_highlight(s.current_menu, s.current_item, true_flag);
  Text event = read_menu_event(s);
  // The plain look goes back on before the event is served, because that may change current_menu
  // and current_item.
  draw_plain(s.current_menu, s.current_item);
  dispatch_event(s, event);
}

void track_bar(MenuLoopState& s) {
  int menu = menu_at_column(s.pointer_column);
  if (title_table[menu].state != entry_enabled) menu = 0;
  if (menu == s.current_menu) return;
  // Closing needs the old number, so current_menu changes after it. Off the titles menu is 0, and
  // open_pull_down then does nothing.
  close_pull_down(s.current_menu, s.pull_down);
  s.current_menu = static_cast<int16>(menu);
  s.current_item = 0;
  open_pull_down(menu, s.pull_down);
}

void track_pull_down(MenuLoopState& s) {
  const MenuTitleRecord& title = title_table[s.current_menu];
  int row = s.pointer_row;
  int column = s.pointer_column;
  int item = 0;
  if (column >= title.box_left_column && column <= title.box_right_column &&
      row <= title.box_bottom_row && row - 2 <= max_menu_items) {
    // Slots start at 1 on row 3, so row 5 asks for slot 3; lines past the last item hold 0. The
    // test on row - 2 keeps the index from running past the last slot.
    item = item_table[s.current_menu][row - 2].slot_item;
  }
  if (item == s.current_item) return;
  if (s.current_item != 0) draw_plain(s.current_menu, s.current_item);
  s.current_item = static_cast<int16>(item);
  draw_highlight(s.current_menu, item, false_flag);
}

void release_button(MenuLoopState& s) {
  s.mouse_mode = false_flag;
  if (s.current_menu == 0) {
    cancel(s);
  } else if (s.current_item == 0) {
    // Letting go on the bar leaves the pull-down open with its first selectable item current, and
    // the keyboard takes over; elsewhere outside the items it cancels.
    if (s.pointer_row == menu_bar_row) {
      act_down(s);
    } else {
      close_pull_down(s.current_menu, s.pull_down);
      cancel(s);
    }
  } else if (item_table[s.current_menu][s.current_item].state == entry_disabled) {
    beep();
  } else if (is_separator_item(s.current_menu, s.current_item) != false_flag) {
    close_pull_down(s.current_menu, s.pull_down);
    cancel(s);
  } else {
    choose(s);
  }
  if (s.pull_down.pull_down_open == false_flag) show_access_letters();
}

void mouse_pass(MenuLoopState& s) {
  poll_pointer(s);
  if (s.left_down == false_flag) return release_button(s);
  if (s.pointer_row == menu_bar_row) return track_bar(s);
  if (s.pull_down.pull_down_open != false_flag) track_pull_down(s);
}

// The plain meaning of a key read while Alt is up.
Text map_key(const Text& key) {
  if (key.size() == 1) {
    int code = char_code(key);
    if (code == key_escape) return Text(menu_event_escape);
    // An empty text keeps read_menu_event waiting, so a blank does nothing in the menu.
    if (code == key_blank) return "";
    if (code == key_enter) return Text(menu_event_enter);
    return upper_case(key);
  }
  if (key.size() == 2 && key[0] == '\0') {
    switch (key[1]) {
      case scan_up:
        return Text(menu_event_up);
      case scan_down:
        return Text(menu_event_down);
      case scan_left:
        return Text(menu_event_left);
      case scan_right:
        return Text(menu_event_right);
      default:
        break;
    }
  }
  return key;
}

}  // namespace

Text read_key_or_menu() {
  Text key = read_key();
  match_shortcut_key(key);
  // Asked before the triggers, so a choice already pending is not overwritten by a menu loop; the
  // key just read is dropped in its favour.
  if (query_menu_choice(is_choice_pending) != false_flag) return Text(menu_choice_key);
  check_menu_triggers();
  if (query_menu_choice(is_choice_pending) != false_flag) return Text(menu_choice_key);
  return key;
}

int16 query_menu_choice(int action) {
  switch (action) {
    case take_pending_menu:
      // Both halves are copied before clearing, since the item is asked for in a later call.
      taken_menu = pending_menu;
      taken_item = pending_item;
      pending_menu = 0;
      pending_item = 0;
      return taken_menu;
    case taken_choice_item:
      return taken_item;
    case is_choice_pending:
      return pending_menu != 0 && pending_item != 0 ? true_flag : false_flag;
    default:
      return 0;
  }
}

void check_menu_triggers() {
  if (shift_key_down(alt_bit) != false_flag) {
    // Holding Alt starts the loop once; Alt has to be seen up before it can start it again.
    if (alt_was_up != false_flag) run_menu_loop();
    alt_was_up = false_flag;
  } else {
    alt_was_up = true_flag;
  }
  int16 row = 0;
  int16 column = 0;
  int16 left_down = false_flag;
  int16 right_down = false_flag;
  mouse_poll(row, column, left_down, right_down);
  if (row == menu_bar_row && left_down != false_flag) run_menu_loop();
}

void run_menu_loop() {
  if (menu_bar_enabled == false_flag) return;
  MenuLoopState s;
  poll_pointer(s);
  if (s.left_down != false_flag) {
    s.mouse_mode = true_flag;
    // 0 makes the first enabled title under the pointer count as a change, so track_bar opens its
    // box.
    s.current_menu = 0;
  } else {
    s.current_menu = 1;
    show_access_letters();
  }
  s.current_item = 0;
  while (s.loop_done == false_flag) {
    if (s.mouse_mode != false_flag) {
      mouse_pass(s);
    } else {
      keyboard_pass(s);
    }
  }
  hide_access_letters();
}

Text read_menu_event(MenuLoopState& s) {
  Text key;
  while (key.empty()) {
    // The shift state is sampled just before the key is taken, so a key
    // typed with Alt held is judged by the Alt state it was typed in, even
    // when Alt goes up (or down) as soon as the key has been taken.
    bool alt_down = shift_key_down(alt_bit) != false_flag;
    key = read_key();
    if (alt_down) {
      if (key.empty()) {
        // A tap counts when Alt was seen up, goes down and comes up with no key read between; a
        // key typed with Alt clears it.
        if (s.alt_up_seen != false_flag) s.alt_tap_pending = true_flag;
      } else {
        s.alt_tap_pending = false_flag;
        key = alt_key_char(key);
      }
      s.alt_up_seen = false_flag;
    } else if (s.alt_tap_pending != false_flag) {
      key = Text(menu_event_alt_released);
      s.alt_tap_pending = false_flag;
    } else {
      s.alt_up_seen = true_flag;
      key = map_key(key);
    }
    poll_pointer(s);
    // A held left button overrides whatever key was read in the same round.
    if (s.left_down != false_flag) key = Text(menu_event_mouse);
  }
  return key;
}

}  // namespace morvo
