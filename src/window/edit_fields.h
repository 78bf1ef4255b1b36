// Single-line edit fields of the current window. Typing into a field belongs
// to the dialog loop, which reads and writes the same record.
#pragma once

#include <string_view>

#include "console/text.h"

namespace morvo {

constexpr char edit_text_end = '\0';  // ends the content in the stored text

// Opens (or replaces) an edit field in the current window and shows the start
// of its text. Foreground and background both 0 take the window's frame
// colours. On a resizable window it prints a message and opens nothing.
void open_edit_field(int id, std::string_view text, int row, int column, int foreground,
                     int background, int width, int max_length);
// The content of the current window's field (trailing blanks kept); empty
// for an unknown id.
Text get_edit_field_text(int id);
// Erases and removes a field; id 0 closes every field of the current window.
void close_edit_field(int id);

// The content of a stored edit-field text: everything before the first
// character 0, or all of it when it has none.
Text edit_field_content(std::string_view stored);
// The stored form of a content: the text, character 0, blanks to 255.
Text edit_field_stored_text(std::string_view content);
// Shows `text` in the strip of the field at table index `index` (not its
// id), from the 1-based position `first_visible`, padded with blanks to the
// field's width, in the field's colours. Hides the mouse pointer around it.
void draw_edit_field(int index, std::string_view text, int first_visible);

}  // namespace morvo
