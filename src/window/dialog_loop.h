// The dialog event loop: each run_dialog call serves the current window until
// exactly one event happens there, records it in the pending event and
// returns; dialog_event hands the event over to the caller.
#pragma once

#include "console/text.h"

namespace morvo {

// Event codes, the kind of the pending event.
constexpr int16 event_none = 0;  // nothing happened yet since start-up
constexpr int16 event_button = 1;
constexpr int16 event_edit_field = 2;
constexpr int16 event_other_window = 3;
constexpr int16 event_close_box = 4;
constexpr int16 event_resized = 5;
constexpr int16 event_enter = 6;
constexpr int16 event_tab = 7;
constexpr int16 event_back_tab = 8;
constexpr int16 event_escape = 9;
constexpr int16 event_up = 10;
constexpr int16 event_down = 11;
constexpr int16 event_left = 12;
constexpr int16 event_right = 13;
constexpr int16 event_space = 14;
constexpr int16 event_moved = 15;
constexpr int16 event_home = 16;
constexpr int16 event_end = 17;
constexpr int16 event_page_up = 18;
constexpr int16 event_page_down = 19;
constexpr int16 event_menu = 20;

// Selectors of dialog_event.
constexpr int take_event = 0;  // takes the event: returns its kind
constexpr int event_button_id = 1;
constexpr int event_edit_field_id = 2;
constexpr int event_window_handle = 3;
constexpr int event_row = 17;
constexpr int event_column = 18;
constexpr int event_scroll_position = 19;

// Scroll positions of a click on a scroll bar's end cells; a click on the
// track gives its distance from the first cell instead.
constexpr int16 scroll_first_cell = -1;
constexpr int16 scroll_last_cell = -2;

// The event recorded by run_dialog and not yet handed over.
struct PendingEvent {
  int16 kind = 0;
  int16 button = 0;
  int16 edit_field = 0;
  int16 window = 0;
  int16 scroll_position = 0;
  int16 row = 0;
  int16 column = 0;
};

// The values the last take_event copied out of the pending event (its kind
// is not part of the copy).
struct LastEvent {
  int16 button = 0;
  int16 edit_field = 0;
  int16 window = 0;
  int16 scroll_position = 0;
  int16 row = 0;
  int16 column = 0;
};

extern PendingEvent pending_event;
extern LastEvent last_event;

// Serves the current window until one event happens. With a valid edit-field
// id of the current window the call edits that field; otherwise keys are only
// reported and the cursor marks the focus button (when its id is valid). Ids
// of 0 or less, or unknown ones, mean none. Returns at once when no window is
// open, leaving the pending event as it was.
void run_dialog(int focus_button_id, int focus_edit_field_id);

// Selector take_event copies the pending values into the last event, clears
// them and returns the pending kind (which stays, so a second take returns
// it again). The other selectors read the last event; unknown ones give 0.
int16 dialog_event(int selector);

// Pending and last event back to zero.
void reset_dialog_module();

}  // namespace morvo
