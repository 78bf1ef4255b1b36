// Terminal front-end figures, each beside a baseline from the same run:
//   - bytes sent for the frames of a scripted editing session: ours, the
//     lower bound (the UTF-8 bytes of the cells that changed), and ncurses
//     drawing the same frames;
//   - CPU used by morvo-edit over three idle seconds at the desktop, in an
//     open menu and in a dialog;
//   - time from a key written into the pseudo-terminal until the screen
//     change comes back, beside a plain echo program on the same kind of
//     pseudo-terminal;
//   - start-up time to the first full frame and peak memory, beside small
//     baseline programs (startup_memory.cpp).
#include <curses.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "editor/main_program.h"
#include "pc/cp437.h"
#include "pc/ending.h"
#include "pc/keys.h"
#include "pc/scripted_front_end.h"
#include "pc/terminal_renderer.h"
#include "startup_memory.h"

namespace {

using namespace morvo;
using Clock = std::chrono::steady_clock;

constexpr double idle_seconds = 3.0;
constexpr int latency_samples = 60;
constexpr char title_text[] = "Morvo The Valdorian";

std::filesystem::path scratch_folder() {
  auto dir = std::filesystem::temp_directory_path() / ("morvo-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "SAVE.DAT", std::ios::binary) << std::string(64, '\x05');
  return dir;
}

// --- Bytes -----------------------------------------------------------------

pc::Script editing_session() {
  // Covers the menus, the dialog and the boxes that session_keys also visits, without the click
  // and the resizes. Ctrl+X comes last so that main_program ends before the script runs out.
  pc::Script s;
  s.idle(5).alt_key('F').key(pc::key_down).key(pc::key_down).key(pc::key_right).key(pc::key_down);
  s.key(pc::key_escape).key(pc::key_escape).idle(5);
  s.alt_key('O').key("G").type("500").key(pc::key_enter).key(pc::key_enter).idle(5);
  s.alt_key('F').key("V").idle(5).key(pc::key_enter).idle(5);
  s.alt_key('F').key("A").idle(5).key(pc::key_enter).idle(5);
  s.alt_tap().key(pc::key_right).key(pc::key_down).key(pc::key_escape).key(pc::key_escape).idle(5);
  s.key(pc::key_ctrl_x);
  return s;
}

// Runs the editor inside this process with scripted keys and captures a frame at each poll. A
// frame is kept when its cells or the cursor's row, column or visibility differ from the last one
// kept; a change of cursor shape alone adds none.
std::vector<pc::ScreenFrame> session_frames(const std::filesystem::path& dir) {
  std::vector<pc::ScreenFrame> frames;
  pc::ScriptedFrontEnd front_end(editing_session(), 2000);
  front_end.on_poll = [&](pc::Machine& m, pc::PollKind) {
    pc::ScreenFrame f = pc::capture_frame(m, false);
    if (frames.empty() || f.cells != frames.back().cells ||
        f.cursor.row != frames.back().cursor.row ||
        f.cursor.column != frames.back().cursor.column ||
        f.cursor.visible != frames.back().cursor.visible)
      frames.push_back(f);
  };
  pc::MachineSetup setup;
  setup.directory = dir;
  setup.mouse = pc::MouseSetup::present;
  setup.front_end = &front_end;
  pc::reset_machine(setup);
  try {
    // main_program is left through an exception, and ProgramEnd is the regular one. If the script
    // runs out first, a message is printed and the frames captured so far are still returned.
    main_program();
  } catch (const pc::ProgramEnd&) {
  } catch (const pc::ScriptExhausted& e) {
    std::fprintf(stderr, "session did not end: %s\n", e.what());
  }
  return frames;
}

std::size_t glyph_bytes(std::uint8_t ch) {
  std::string s;
  pc::append_glyph(s, ch);
  return s.size();
}

std::size_t lower_bound_bytes(const std::vector<pc::ScreenFrame>& frames) {
  std::size_t total = 0;
  for (std::size_t i = 0; i < frames.size(); ++i)
    for (int c = 0; c < pc::screen_cells; ++c)
      if (i == 0 || frames[i].cells[c] != frames[i - 1].cells[c])
        total += glyph_bytes(static_cast<std::uint8_t>(frames[i].cells[c] & 0xFF));
  return total;
}

std::size_t our_bytes(const std::vector<pc::ScreenFrame>& frames, bool truecolor, bool repeat) {
  pc::RenderState state;
  state.truecolor = truecolor;
  state.repeat = repeat;
  std::size_t total = 0;
  for (const auto& f : frames) {
    std::string out;
    pc::render_frame(state, f, out);
    total += out.size();
  }
  return total;
}

// PC colours have blue in bit 0 and red in bit 2, and the ANSI order has them the other way round;
// green and the bright bit stay. Brown, 6, becomes 2 | 1 = 3, and bright red, 12, becomes 8 | 1 =
// 9.
int ansi_of(int pc_colour) {
  return (pc_colour & 8) | ((pc_colour & 1) << 2) | (pc_colour & 2) | ((pc_colour & 4) >> 2);
}

std::size_t ncurses_bytes(const std::vector<pc::ScreenFrame>& frames, const char* term) {
  // The output is a file without a window size, so ncurses takes the size from these variables;
  // they have to be set before newterm.
  setenv("LINES", "25", 1);
  setenv("COLUMNS", "80", 1);
  FILE* out = std::tmpfile();
  FILE* in = std::fopen("/dev/null", "r");
  SCREEN* screen = newterm(term, out, in);
  if (!screen) return 0;
  set_term(screen);
  start_color();
  // Curses reserves pair 0, hence the + 1: the numbers run from 1 to 256. White on blue, attribute
  // 0x1F, is pair 1 * 16 + 15 + 1 = 32, by the same sum that the drawing loop uses.
  for (int bg = 0; bg < 16; ++bg)
    for (int fg = 0; fg < 16; ++fg)
      init_pair(static_cast<short>(bg * 16 + fg + 1), ansi_of(fg), ansi_of(bg));
  std::fflush(out);
  // What the file holds by now is not counted. The end is taken before endwin, so the bytes that
  // restore the terminal are left out too.
  const long start = std::ftell(out);
  for (const auto& f : frames) {
    for (int r = 0; r < pc::screen_rows; ++r) {
      for (int c = 0; c < pc::screen_columns; ++c) {
        const pc::ScreenCell cell = f.cells[r * pc::screen_columns + c];
        const int attribute = cell >> 8;
        wchar_t glyph[2] = {static_cast<wchar_t>(pc::cp437_unicode[cell & 0xFF]), 0};
        if (glyph[0] == 0xA0) glyph[0] = L' ';
        cchar_t cc;
        const short pair = static_cast<short>((attribute >> 4) * 16 + (attribute & 15) + 1);
        setcchar(&cc, glyph, A_NORMAL, pair, nullptr);
        mvadd_wch(r, c, &cc);
      }
    }
    const auto shape = pc::cursor_shape(f.cursor.start_line, f.cursor.stop_line);
    curs_set(!f.cursor.visible ? 0 : shape == pc::CursorShape::block ? 2 : 1);
    move(f.cursor.row - 1, f.cursor.column - 1);
    // refresh sends the difference from the last refresh, so writing all cells again above does
    // not by itself cost bytes.
    refresh();
  }
  std::fflush(out);
  const long end = std::ftell(out);
  endwin();
  delscreen(screen);
  std::fclose(in);
  std::fclose(out);
  return static_cast<std::size_t>(end - start);
}

// --- A program on a pseudo-terminal ---------------------------------------

struct PtyChild {
  pid_t pid = -1;
  int master = -1;
  std::string output;
};

// child_main is expected not to return: it execs a program or calls _exit itself. If the exec
// fails, the child ends with 127 here instead of running on as a second benchmark.
PtyChild spawn(const std::filesystem::path& dir, const std::function<void()>& child_main) {
  PtyChild child;
  winsize size{};
  size.ws_col = 80;
  size.ws_row = 25;
  child.pid = forkpty(&child.master, nullptr, nullptr, &size);
  if (child.pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    child_main();
    _exit(127);
  }
  return child;
}

// Reads what is there within wait_ms; answers the front-end's probe the way
// a terminal without the kitty protocol would.
bool pump(PtyChild& child, int wait_ms) {
  pollfd fd{child.master, POLLIN, 0};
  if (poll(&fd, 1, wait_ms) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(child.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  const std::size_t before = child.output.size();
  child.output.append(buffer, static_cast<std::size_t>(n));
  if (child.output.find("\x1b[c", before > 3 ? before - 3 : 0) != std::string::npos) {
    // A device attributes report: conformance level 2 with ANSI colour. sizeof counts the closing
    // null as well, which must not be sent.
    const char answer[] = "\x1b[?62;22c";
    [[maybe_unused]] auto w = write(child.master, answer, sizeof answer - 1);
  }
  return true;
}

bool pump_until(PtyChild& child, const std::string& text, double seconds) {
  const auto end = Clock::now() + std::chrono::duration<double>(seconds);
  while (Clock::now() < end) {
    if (child.output.find(text) != std::string::npos) return true;
    pump(child, 20);
  }
  return false;
}

void pump_quiet(PtyChild& child, int quiet_ms) {
  while (pump(child, quiet_ms)) {
  }
}

void send(const PtyChild& child, const std::string& bytes) {
  [[maybe_unused]] auto n = write(child.master, bytes.data(), bytes.size());
}

double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), {});
  // The program name stands in parentheses and may itself hold blanks or parentheses, so the split
  // starts after the last one. fields[0] is then the state, the third field of the line, which
  // puts utime (14th) at index 11 and stime (15th) at 12. With 100 ticks a second, 150 + 50 ticks
  // are 2 seconds.
  const auto close = s.rfind(')');
  std::vector<std::string> fields;
  std::string field;
  for (std::size_t i = close + 2; i <= s.size(); ++i) {
    if (i == s.size() || s[i] == ' ') {
      fields.push_back(field);
      field.clear();
    } else {
      field += s[i];
    }
  }
  const double ticks = std::stod(fields[11]) + std::stod(fields[12]);  // utime, stime
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double idle_cpu_percent(PtyChild& child) {
  const double before = cpu_seconds(child.pid);
  const auto start = Clock::now();
  while (Clock::now() - start < std::chrono::duration<double>(idle_seconds)) pump(child, 100);
  const double used = cpu_seconds(child.pid) - before;
  // Divided by the time that really passed, since the last pump can run past the three seconds.
  // With 100 ticks a second, one tick in 3 seconds is 0.33% and two are 0.67%, so a target of 0.5%
  // leaves room for one.
  return 100.0 * used / std::chrono::duration<double>(Clock::now() - start).count();
}

// Median time from writing `key` until the first byte of the answer.
double key_to_screen_ms(PtyChild& child, const std::vector<std::string>& keys) {
  std::vector<double> samples;
  for (int i = 0; i < latency_samples; ++i) {
    // Late output from the key before would otherwise be taken for the answer to this one.
    pump_quiet(child, 30);
    const auto start = Clock::now();
    send(child, keys[i % keys.size()]);
    if (!pump(child, 2000)) continue;
    samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  if (samples.empty()) return -1;
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

void end_child(PtyChild& child) {
  kill(child.pid, SIGTERM);
  int status = 0;
  // At most 100 rounds of up to 10 ms, about a second; pumping lets the child finish writing.
  // Closing the master afterwards hangs up its terminal.
  for (int i = 0; i < 100 && waitpid(child.pid, &status, WNOHANG) == 0; ++i) pump(child, 10);
  close(child.master);
}

// Compares raw code page 437 bytes, so text has to be plain ASCII. Rows count from 1: row 25
// covers cells 1920 to 1999.
bool row_has(const pc::ScreenFrame& f, int row, const std::string& text) {
  std::string line;
  for (int c = 0; c < pc::screen_columns; ++c)
    line += static_cast<char>(f.cells[(row - 1) * pc::screen_columns + c] & 0xFF);
  return line.find(text) != std::string::npos;
}

// The first frame with the menu bar on row 1 and the title line on row 25.
const pc::ScreenFrame* first_full_frame(const std::vector<pc::ScreenFrame>& frames) {
  for (const auto& f : frames)
    if (row_has(f, 1, "File") && row_has(f, pc::screen_rows, title_text)) return &f;
  return nullptr;
}

void echo_main() {
  termios t{};
  tcgetattr(0, &t);
  // Raw mode turns off the terminal's own echo, so the byte that comes back has passed through
  // this program. It also delivers a single key without waiting for a line end.
  cfmakeraw(&t);
  tcsetattr(0, TCSANOW, &t);
  char c;
  while (read(0, &c, 1) == 1)
    if (write(1, &c, 1) != 1) break;
  _exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  // The start-up and memory measurements run this binary again as a baseline child. The check has
  // to come first, or that child would start the whole benchmark itself.
  if (argc == 3 && std::string(argv[1]) == bench::one_frame_argument)
    return bench::run_one_frame_program(argv[2]);
  const std::filesystem::path dir = scratch_folder();

  const auto frames = session_frames(dir);
  const pc::ScreenFrame* first_frame = first_full_frame(frames);
  if (!first_frame) {
    std::fprintf(stderr, "the scripted session showed no full frame\n");
    return 1;
  }
  const std::size_t bound = lower_bound_bytes(frames);
  const std::size_t ours16 = our_bytes(frames, false, true);
  const std::size_t ours16_plain = our_bytes(frames, false, false);
  const std::size_t ours24 = our_bytes(frames, true, true);
  const std::size_t curses = ncurses_bytes(frames, "xterm-256color");
  const std::size_t curses_plain = ncurses_bytes(frames, "screen-256color");  // no REP, no bce

  PtyChild editor = spawn(dir, [] {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
    execl(MORVO_BINARY, MORVO_BINARY, static_cast<char*>(nullptr));
  });
  if (!pump_until(editor, title_text, 10)) {
    std::fprintf(stderr, "morvo-edit did not start\n");
    return 1;
  }
  pump_quiet(editor, 200);
  const double idle_desktop = idle_cpu_percent(editor);
  // The literal is split because f is a hex digit: "\x1bf" would be read as one escape with the
  // value 0x1bf.
  send(editor,
       "\x1b"
       "f");  // Alt+F: the File menu
  pump_quiet(editor, 200);
  const double idle_menu = idle_cpu_percent(editor);
  send(editor, "\x1b[21~\x1b[21~");  // leave the menu
  pump_quiet(editor, 200);
  send(editor,
       "\x1b"
       "o"
       "g");  // Options, Gold: the statistic dialog
  pump_quiet(editor, 200);
  const double idle_dialog = idle_cpu_percent(editor);
  send(editor, "\r\r");  // Enter to the button, Enter to accept
  pump_quiet(editor, 300);
  // F10 taps Alt: the access letters show, and the next F10 hides them.
  const double editor_ms = key_to_screen_ms(editor, {"\x1b[21~"});
  end_child(editor);

  PtyChild echo = spawn(dir, echo_main);
  const double echo_ms = key_to_screen_ms(echo, {"k"});
  end_child(echo);

  const bench::StartupFigures startup = bench::measure_startup(dir, *first_frame);
  const bench::MemoryFigures memory = bench::measure_peak_memory(dir, *first_frame);
  // The children had this as their working folder and read their files there, so it goes after the
  // last measurement.
  std::filesystem::remove_all(dir);

  std::printf("%-48s %12s %12s\n", "measure", "value", "baseline");
  std::printf("%-48s %12zu %12s\n", "frames in the scripted session", frames.size(), "");
  std::printf("%-48s %12zu %12zu\n", "bytes, 16 colours (baseline: lower bound)", ours16, bound);
  std::printf("%-48s %12zu %12zu\n", "bytes, 16 colours (baseline: ncurses, xterm)", ours16,
              curses);
  std::printf("%-48s %12zu %12zu\n", "bytes, no REP (baseline: ncurses, screen)", ours16_plain,
              curses_plain);
  std::printf("%-48s %12zu %12zu\n", "bytes, 24-bit colour (baseline: lower bound)", ours24, bound);
  std::printf("%-48s %11.3f%% %12s\n", "idle CPU at the desktop (target < 0.5%)", idle_desktop, "");
  std::printf("%-48s %11.3f%% %12s\n", "idle CPU in an open menu", idle_menu, "");
  std::printf("%-48s %11.3f%% %12s\n", "idle CPU in a dialog", idle_dialog, "");
  std::printf("%-48s %10.3fms %10.3fms\n", "key to screen, median (baseline: echo)", editor_ms,
              echo_ms);
  const std::string startup_label = "start-up, median of " + std::to_string(startup.runs);
  std::printf("%-48s %10.3fms %10.3fms\n", (startup_label + " (baseline: one-frame)").c_str(),
              startup.editor_ms, startup.one_frame_ms);
  std::printf("%-48s %10.3fms %10.3fms\n", (startup_label + " (baseline: /bin/true)").c_str(),
              startup.editor_ms, startup.true_ms);
  std::printf("%-48s %9ldKiB %9ldKiB\n", "peak memory, VmHWM (baseline: /bin/cat)",
              memory.editor_kib, memory.cat_kib);
  std::printf("%-48s %9ldKiB %9ldKiB\n", "peak memory, VmHWM (baseline: one-frame)",
              memory.editor_kib, memory.one_frame_kib);
  if (!memory.editor_exited_normally)
    std::printf("morvo-edit did not end normally after the memory session\n");
  // Start-up time and memory are reported but not judged. A key may take up to three times as long
  // as the echo: with 0.05 ms for the echo the limit is 0.15 ms.
  const bool ok = ours16 <= curses && ours16_plain <= curses_plain && idle_desktop < 0.5 &&
                  idle_menu < 0.5 && idle_dialog < 0.5 && editor_ms <= 3 * echo_ms;
  std::printf("%s\n", ok ? "all targets met" : "a target was missed");
  return 0;
}
