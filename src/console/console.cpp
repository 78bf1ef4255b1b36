/*
 * Gives the program a text screen, keyboard, sound and files on top of the emulated machine from
 * pc::machine(). Text goes into video memory as pairs of character and attribute bytes while the
 * machine's cursor moves along; the colours and the names of open files are kept in this module.
 * Screen positions and colours outside their ranges are ignored, but a DOS error goes through
 * check and fail_file to end_program, which throws pc::ProgramEnd, so code in between has to let
 * that exception pass.
 */
#include "console/console.h"

#include <array>
#include <limits>

#include "console/rect.h"
#include "pc/dos.h"
#include "pc/front_end.h"
#include "pc/machine.h"

namespace morvo {
namespace {

constexpr int power_on_foreground = 7;
constexpr int power_on_background = 0;
constexpr int max_foreground = 15;
constexpr int max_background = 7;
constexpr int max_scan_line = 7;
constexpr int supported_text_lines = 25;
constexpr std::size_t file_slots = std::tuple_size_v<decltype(pc::Dos::files)>;

int foreground = power_on_foreground;
int background = power_on_background;
// The names the program opened its files by, for failure reports.
std::array<Text, file_slots> file_names;

std::uint8_t current_attribute() {
  // Foreground 14 on background 1 gives 1 * 16 + 14 = 30. With the background held to 7 the result
  // is at most 127, so the top bit stays clear.
  return static_cast<std::uint8_t>(background * 16 + foreground);
}

bool valid_file_number(int file_number) {
  return file_number >= 0 && file_number < static_cast<int>(file_slots);
}

bool on_screen(int row, int column) {
  return row >= 1 && row <= pc::screen_rows && column >= 1 && column <= pc::screen_columns;
}

void put_cell(int row, int column, char code) {
  std::uint8_t* display = pc::video_memory(video_segment());
  if (!display || !on_screen(row, column)) return;
  // Row 2, column 3 gives (80 + 2) * 2 = 164 for the character and 165 for its attribute.
  const std::size_t at = ((row - 1) * pc::screen_columns + (column - 1)) * 2u;
  display[at] = static_cast<std::uint8_t>(code);
  display[at + 1] = current_attribute();
}

// Past column 80 printing goes on at the start of the next row; the screen
// never scrolls, so past the last cell of row 25 nothing more is written.
bool advance_cursor(pc::Cursor& cursor) {
  if (cursor.column < pc::screen_columns) {
    ++cursor.column;
    return true;
  }
  // The cursor stays on the last cell, so text printed later starts by overwriting it.
  if (cursor.row == pc::screen_rows) return false;
  ++cursor.row;
  cursor.column = 1;
  return true;
}

// As a DOS runtime does: the failure's words on the screen, then the end.
[[noreturn]] void fail_file(pc::DosError error, std::string_view name) {
  const std::string_view words = pc::dos_error_text(error);
  if (pc::machine().cursor.column != 1) print_line("");
  print_line(words);
  Text report(words);
  if (!name.empty()) report += ": " + Text(name);
  end_program(pc::exit_failure, report);
}

std::string_view name_of(int file_number) {
  return valid_file_number(file_number) ? std::string_view(file_names[file_number]) : "";
}

void check(pc::DosError error, std::string_view name) {
  if (error != pc::DosError::none) fail_file(error, name);
}

}  // namespace

void set_cursor(const CursorSetting& setting) {
  pc::Cursor& cursor = pc::machine().cursor;
  const int row = setting.row.value_or(cursor.row);
  const int column = setting.column.value_or(cursor.column);
  // Row and column are taken together or not at all: row 30 with column 5 moves neither. The scan
  // lines below follow the same rule.
  if (on_screen(row, column)) {
    cursor.row = row;
    cursor.column = column;
  }
  if (setting.visible) cursor.visible = *setting.visible != 0;
  const int start = setting.start_line.value_or(cursor.start_line);
  const int stop = setting.stop_line.value_or(cursor.stop_line);
  if (start >= 0 && start <= max_scan_line && stop >= 0 && stop <= max_scan_line) {
    cursor.start_line = start;
    cursor.stop_line = stop;
  }
}

void set_color(int new_foreground, int new_background) {
  if (new_foreground < 0 || new_foreground > max_foreground) return;
  if (new_background < 0 || new_background > max_background) return;
  foreground = new_foreground;
  background = new_background;
}

int current_foreground() {
  return foreground;
}

int current_background() {
  return background;
}

void print_text(std::string_view text) {
  pc::Cursor& cursor = pc::machine().cursor;
  for (char code : text) {
    put_cell(cursor.row, cursor.column, code);
    if (!advance_cursor(cursor)) return;
  }
}

void print_line(std::string_view text) {
  print_text(text);
  pc::Cursor& cursor = pc::machine().cursor;
  // On row 25 the cursor just returns to column 1. Printing 80 characters from column 1 of row 3
  // ends on row 5, since print_text has already wrapped to row 4.
  if (cursor.row < pc::screen_rows) ++cursor.row;
  cursor.column = 1;
}

void clear_screen() {
  std::uint8_t* display = pc::video_memory(video_segment());
  if (display) {
    for (std::size_t at = 0; at < pc::display_bytes; at += 2) {
      display[at] = ' ';
      display[at + 1] = current_attribute();
    }
  }
  set_cursor(1, 1);
}

void set_text_lines(int lines) {
  if (lines != supported_text_lines) return;
  pc::Machine& pc = pc::machine();
  pc.text_lines = lines;
  if (pc.front_end) pc.front_end->text_screen_selected(pc);
}

Text read_key() {
  return pc::take_key();
}

void beep() {
  pc::sound_bell();
}

void play_tone(double frequency_hz, double ticks) {
  pc::sound_tone(frequency_hz, ticks);
}

void open_binary_file(std::string_view name, int file_number) {
  check(pc::dos_open(name, file_number), name);
  // Reached only after a successful open, since check throws otherwise; a failed open leaves the
  // old name in place.
  file_names[file_number] = Text(name);
}

Text read_file_bytes(int count, int file_number) {
  std::string bytes;
  check(pc::dos_read(file_number, static_cast<std::size_t>(std::max(count, 0)), bytes),
        name_of(file_number));
  return bytes;
}

void write_file_bytes(int file_number, long position, std::string_view bytes) {
  constexpr long last_position = std::numeric_limits<std::uint32_t>::max();
  // Positions count from 1 and DOS offsets from 0, so position 1 writes at offset 0.
  if (position < 1 || position > last_position) return;
  check(pc::dos_write(file_number, static_cast<std::uint32_t>(position - 1), bytes),
        name_of(file_number));
}

void close_file(int file_number) {
  // Closing a file that is not open is no failure.
  if (!valid_file_number(file_number) || pc::machine().dos.files[file_number].fd < 0) return;
  // name_of returns a view of the entry that is cleared next, so the name is copied first.
  // Clearing comes before the close because check may throw.
  const Text name(name_of(file_number));
  file_names[file_number].clear();
  check(pc::dos_close(file_number), name);
}

void delete_file(std::string_view name) {
  check(pc::dos_delete(name), name);
}

Text command_tail() {
  return upper_case(trim_left(pc::machine().dos.command_tail));
}

void end_program(int status, std::string_view report) {
  // Files are closed before the throw, as nothing after it runs here. The exception carries its
  // own copy of the report, so the caller's text may go away.
  pc::dos_close_all();
  throw pc::ProgramEnd{status, Text(report)};
}

int peek_byte(int segment, int offset) {
  return pc::peek_byte(static_cast<std::uint16_t>(segment), static_cast<std::uint16_t>(offset));
}

// Puts back this module's own state; it neither closes files nor touches the screen.
void reset_console_module() {
  foreground = power_on_foreground;
  background = power_on_background;
  for (Text& name : file_names) name.clear();
}

}  // namespace morvo
