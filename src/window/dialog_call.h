// The state of one run_dialog call, shared by the key half of the loop and
// its mouse half. Nothing here outlives the call.
#pragma once

#include <array>

#include "console/text.h"

namespace morvo {

constexpr int max_hot_spots = 20;

// What a hot spot stands for.
constexpr int16 target_button = 1;
constexpr int16 target_edit_field = 2;
constexpr int16 target_close_box = 4;
constexpr int16 target_resize_corner = 5;
constexpr int16 target_title_bar = 15;

// One mouse-sensitive rectangle of the current window, in screen cells.
struct HotSpot {
  int16 top = 0;
  int16 bottom = 0;
  int16 left = 0;
  int16 right = 0;
  int16 target = 0;
  int16 id = 0;  // button or field id; the window handle for the close box
  int16 button_kind = 0;
};

// Entries 1..count are used; entry 0 never is.
struct HotSpotTable {
  std::array<HotSpot, max_hot_spots + 1> spots{};
  int16 count = 0;
};

struct ScreenCell {
  int16 row = 0;  // (0, 0): nowhere
  int16 column = 0;
};

// The push button drawn pressed while the left mouse button holds it.
struct PressLook {
  bool active = false;
  int16 button = 0;  // its id
  int16 old_state = 0;
};

struct DialogCall {
  int16 window = 0;
  bool edit_mode = false;
  int16 focus_button_id = 0;  // 0: no focus button
  bool done = false;
  PressLook press_look;
  HotSpotTable press_spots;
  HotSpotTable release_spots;
  ScreenCell last_cursor;
};

// Records the event kind in the pending event and ends the call.
void finish_call(DialogCall& call, int16 kind);
// Where the cursor marks the focus button: its second column (a press
// area's first), on the window's current place; (0, 0) without one.
ScreenCell focus_cell(const DialogCall& call);
// Shows the cursor on the cell, or hides it when the cell is nowhere.
void place_focus_cursor(ScreenCell cell);

}  // namespace morvo
