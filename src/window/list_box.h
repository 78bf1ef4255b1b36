// A modal box for picking one text out of a list.
#pragma once

#include <span>

#include "console/text.h"

namespace morvo {

// items is a table indexed 1..count (entry 0 is not used); each entry is
// shown in 15 columns. Returns the number of the item chosen with "OK",
// Enter or Space, or 0 for "Cancel" and Escape. The box opens on the lowest
// free window handle and closes only its own window, so the caller's windows
// stay as they were. A count below 1, or no free handle, returns 0 without
// drawing; a count beyond the table is held to the table's last entry.
int16 run_list_box(std::span<const Text> items, int count);

}  // namespace morvo
