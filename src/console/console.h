// Console services: the only road to the screen, keyboard, speaker, files
// and command line. Positions are 1-based; attributes are background x 16 +
// foreground with the PC's colour numbers.
#pragma once

#include <optional>

#include "console/text.h"
#include "pc/ending.h"

namespace morvo {

struct CursorSetting {
  std::optional<int> row = std::nullopt;
  std::optional<int> column = std::nullopt;
  std::optional<int> visible = std::nullopt;  // 1 shows, 0 hides
  std::optional<int> start_line = std::nullopt;
  std::optional<int> stop_line = std::nullopt;
};

void set_cursor(const CursorSetting& setting);
inline void set_cursor(int row, int column) {
  set_cursor(CursorSetting{row, column});
}
inline void set_cursor(int row, int column, int visible) {
  set_cursor(CursorSetting{row, column, visible});
}
void set_color(int foreground, int background);
int current_foreground();
int current_background();
void print_text(std::string_view text);
void print_line(std::string_view text);
void clear_screen();
void set_text_lines(int lines);
Text read_key();
void beep();
void play_tone(double frequency_hz, double ticks);

// Files. File failures end the program with a report naming the failure.
void open_binary_file(std::string_view name, int file_number);
Text read_file_bytes(int count, int file_number);
void write_file_bytes(int file_number, long position, std::string_view bytes);
void close_file(int file_number);
void delete_file(std::string_view name);
Text command_tail();
// Closes all files and ends the run with the exit status; the report, if
// any, is shown on the user's normal screen once the run has ended.
[[noreturn]] void end_program(int status = pc::exit_normal, std::string_view report = "");
int peek_byte(int segment, int offset);

// Puts the console's own state (colours) back to its power-on values.
void reset_console_module();

}  // namespace morvo
