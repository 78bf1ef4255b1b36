// The mouse half of the dialog loop: the hot spots of the current window,
// the press look of push buttons, and moving and resizing the window.
#pragma once

#include "console/text.h"
#include "window/dialog_call.h"

namespace morvo {

// Smallest interior a window can be resized to.
constexpr int min_resized_rows = 3;
constexpr int min_resized_columns = 6;

// Fills both tables from the window's frame marks, buttons and edit fields:
// press spots in the order resize corner, title bar, buttons, edit fields;
// release spots close box, buttons. Spots beyond a table's room are left out.
void build_hot_spots(DialogCall& call);
// Index of the first spot holding the cell, or 0.
int16 hit_hot_spot(const HotSpotTable& table, int row, int column);
// One turn of the mouse: follows a held left button to its release,
// recording at most one event. In button mode it ends by placing the focus
// cursor.
void run_mouse_step(DialogCall& call);

// Drags the window by its title bar from the pointer cell (row, column)
// until the left button comes up; the frame stays on rows 2-25.
void move_window_by_title(int handle, int row, int column);
// Drags the window's bottom-right corner until the left button comes up.
// Closes the window's buttons first.
void resize_window_by_corner(int handle, int row, int column);

}  // namespace morvo
