// A modal message box with up to three push buttons along its bottom row.
#pragma once

#include <string_view>

#include "console/text.h"

namespace morvo {

// Shows text (lines separated by "|", each printed with window_print in
// mode) in a window with interior top..bottom x left..right, waits for a
// choice and closes the window again. Empty labels mean no such button; an
// empty first label gives a single "OK" button. Returns the number of the
// button chosen, or 0 when the user escaped without a "CANCEL" button or
// the box could not be shown (nothing is drawn then).
int16 show_alert(int mode, std::string_view text, int top, int left, int bottom, int right,
                 std::string_view button1, std::string_view button2, std::string_view button3);

}  // namespace morvo
