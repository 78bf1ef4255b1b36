// The emulated PC: the hardware and firmware the toolkit was written for.
//
// Everything above this layer (console/, mouse/, general/, window/, menu/,
// editor/) reaches the screen, keyboard, mouse, speaker and files only through
// the services here, exactly as a DOS program reaches BIOS, the mouse driver
// and DOS. A front-end (pc/front_end.h) connects the machine to the world: a
// real terminal, or a test script. The toolkit never knows which one runs.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace morvo::pc {

class FrontEnd;

constexpr int screen_rows = 25;
constexpr int screen_columns = 80;
constexpr std::size_t display_bytes = screen_rows * screen_columns * 2;

constexpr std::uint16_t colour_text_segment = 0xB800;
constexpr std::uint16_t mono_text_segment = 0xB000;
constexpr std::uint8_t colour_text_mode = 3;
constexpr std::uint8_t mono_text_mode = 7;

// Shift-state byte bits, as the keyboard service reports them.
constexpr std::uint8_t shift_right_shift = 0x01;
constexpr std::uint8_t shift_left_shift = 0x02;
constexpr std::uint8_t shift_ctrl = 0x04;
constexpr std::uint8_t shift_alt = 0x08;
constexpr std::uint8_t shift_insert = 0x80;

// Mouse driver point grid.
constexpr int mouse_points_x = 640;
constexpr int mouse_points_y = 200;
constexpr int points_per_cell = 8;

// The register block a software interrupt sees and leaves.
struct Registers {
  std::uint16_t ax = 0;
  std::uint16_t bx = 0;
  std::uint16_t cx = 0;
  std::uint16_t dx = 0;
  std::uint16_t bp = 0;
  std::uint16_t si = 0;
  std::uint16_t di = 0;
  std::uint16_t flags = 0;
};

// The hardware cursor. Rows and columns are 1-based screen positions; the
// shape is the first and last scan line of the 8-line cell.
struct Cursor {
  int row = 1;
  int column = 1;
  bool visible = true;
  int start_line = 6;
  int stop_line = 7;
};

// How a mouse driver is (or is not) installed at interrupt 33h.
enum class MouseSetup {
  absent,       // interrupt vector 0000:0000
  iret_vector,  // vector points at an interrupt return: no driver
  silent,       // a driver that answers the reset with 0
  present,      // a working two-button driver
};

struct MouseDriver {
  MouseSetup setup = MouseSetup::absent;
  int visibility = -1;        // pointer shown while 0
  int x = 320;                // points, 0..639
  int y = 100;                // points, 0..199
  std::uint16_t buttons = 0;  // bit 0 left, bit 1 right
  int min_x = 0;
  int max_x = mouse_points_x - 1;
  int min_y = 0;
  int max_y = mouse_points_y - 1;
  long calls = 0;  // driver calls made through interrupt 33h
};

struct Sound {
  double frequency_hz = 0;  // 0 for the standard bell
  double ticks = 0;
};

// Why a DOS file service failed; each has the words the runtime reports.
enum class DosError {
  none,
  file_not_found,
  path_not_found,
  permission_denied,
  path_file_access,
  disk_full,
  disk_not_ready,
  bad_file_number,
  device_io,
};

struct OpenFile {
  int fd = -1;
  std::uint32_t position = 0;  // 0-based
  std::string name;            // the name as found on disk
};

struct Dos {
  std::filesystem::path directory;  // the current directory
  std::string command_tail;         // as typed after the program name
  std::array<OpenFile, 16> files;   // indexed by file number
};

// The whole machine. One instance exists per run (`machine()`), reset by the
// front-end or test that starts a run.
struct Machine {
  std::array<std::uint8_t, display_bytes> display{};
  std::uint8_t video_mode = colour_text_mode;
  int text_lines = 25;
  Cursor cursor;

  std::deque<std::string> key_buffer;  // key strings, oldest first
  std::uint8_t shift_state = 0;

  MouseDriver mouse;
  std::vector<Sound> sounds;  // every bell and tone, in order
  Dos dos;

  FrontEnd* front_end = nullptr;
};

// What a run's machine starts with.
struct MachineSetup {
  MouseSetup mouse = MouseSetup::absent;
  std::uint8_t video_mode = colour_text_mode;
  std::filesystem::path directory = ".";
  std::string command_tail;
  FrontEnd* front_end = nullptr;
};

Machine& machine();
// Powers the machine on afresh: blank display (7 on 0), empty keyboard,
// mouse per setup, no sounds, all files closed.
void reset_machine(const MachineSetup& setup);

// Memory as a real-mode program sees it: the interrupt vector table, the
// text display memory of the active mode, and the mouse driver's entry.
std::uint8_t peek_byte(std::uint16_t segment, std::uint16_t offset);
// The display memory block at a segment, or nullptr when the segment is not
// the active mode's text memory.
std::uint8_t* video_memory(std::uint16_t segment);
std::uint16_t active_video_segment();

// Software interrupts 10h (video), 16h (keyboard) and 33h (mouse driver).
// Returns false for an interrupt the machine does not serve.
bool raise_interrupt(std::uint8_t number, Registers& registers);

// Keyboard buffer: next key string, or "" when none is waiting. Gives the
// front-end its poll first.
std::string take_key();
std::uint8_t read_shift_state();

// Speaker.
void sound_bell();
void sound_tone(double frequency_hz, double ticks);

// Front-end side: input arrives here.
void push_key(std::string key);
void set_shift_bits(std::uint8_t bits, bool down);
// The Insert key: toggles the Insert bit and queues its key string.
void press_insert();
// Pointer position in points, clamped to the driver's limits; no effect
// without a working driver.
void move_mouse_points(int x, int y);
void move_mouse_cell(int row, int column);
void set_mouse_buttons(std::uint16_t buttons);
bool mouse_driver_installed();

// Display helpers for front-ends and tests (1-based row and column).
std::uint8_t cell_char(int row, int column);
std::uint8_t cell_attribute(int row, int column);

}  // namespace morvo::pc
