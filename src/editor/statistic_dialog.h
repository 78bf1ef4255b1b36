// The modal dialog in which one statistic is edited.
#pragma once

#include <string_view>

#include "console/text.h"

namespace morvo {

// Runs the dialog until a value from 0 to largest is accepted and stores it
// in value as trimmed decimal text. There is no way to cancel.
void edit_statistic(Text& value, float largest, std::string_view title);

// Reads an entry as the dialog does: the number it holds in double
// precision, as trimmed decimal text, into value. False, with value left as
// it was, when the number is outside 0..largest (checked in single
// precision) or has no finite value.
bool accept_entry(std::string_view entry, float largest, Text& value);

}  // namespace morvo
