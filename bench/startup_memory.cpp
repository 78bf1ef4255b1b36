/*
 * Runs programs on a pseudo-terminal with a libvterm emulator on the master side, and measures the
 * time until an expected frame shows, the time until a program ends, or the peak memory after
 * scripted keys and resizes. spawn forks the child, pump carries its output into the emulator and
 * the emulator's answers back, and row_shows compares the emulated cells with the frame. A run has
 * to finish with end_run, or with reap and a close of the master. The frame file is written before
 * the one-frame baseline starts, because that program reads it, and removed after the last run.
 */
#include "startup_memory.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "pc/cp437.h"

namespace morvo::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr int startup_runs = 15;
constexpr double start_limit_seconds = 10.0;
constexpr int quiet_ms = 150;
constexpr int exit_limit_ms = 5000;
constexpr int first_row = 1;
constexpr int last_row = pc::screen_rows;
constexpr char frame_file_name[] = "FRAME.BIN";
constexpr char alternate_screen[] = "\x1b[?1049h";
constexpr char ctrl_x[] = "\x18";

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> samples) {
  // The samples come by value, so sorting leaves the caller's order alone. An even count takes the
  // upper middle: 4 samples give index 2, 15 give index 7. No samples give -1, the mark of a
  // failed measurement.
  if (samples.empty()) return -1;
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// A terminal emulator on the master side, so that the front-end's start-up
// probe is answered as a real terminal answers it.
class Emulator {
 public:
  Emulator() : vt_(vterm_new(pc::screen_rows, pc::screen_columns), vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    // libvterm's screen layer ignores a switch to the alternate screen unless it is enabled here,
    // and the one-frame program sends that switch first.
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);
    // The callback keeps the address of answer_, so an Emulator has to stay where it was built;
    // the functions below take the PtyRun around it by reference.
    vterm_output_set_callback(
        vt_.get(),
        [](const char* s, size_t n, void* answer) {
          static_cast<std::string*>(answer)->append(s, n);
        },
        &answer_);
  }
  // Feeds terminal output; returns what the terminal answers.
  std::string feed(const char* bytes, std::size_t size) {
    answer_.clear();
    vterm_input_write(vt_.get(), bytes, size);
    return answer_;
  }
  void resize(int columns, int rows) { vterm_set_size(vt_.get(), rows, columns); }
  char32_t glyph(int row, int column) const {
    VTermScreenCell c;
    // Rows and columns count from 1 here and from 0 in libvterm. An empty cell has character 0 and
    // is read as a space.
    vterm_screen_get_cell(screen_, VTermPos{row - 1, column - 1}, &c);
    return c.chars[0] == 0 ? U' ' : static_cast<char32_t>(c.chars[0]);
  }

 private:
  std::unique_ptr<VTerm, void (*)(VTerm*)> vt_;
  VTermScreen* screen_ = nullptr;
  std::string answer_;
};

// Nothing here closes the descriptor or collects the child on destruction; that is up to the
// function that spawned it.
struct PtyRun {
  pid_t pid = -1;
  int master = -1;
  Emulator emulator;
};

struct ProgramCall {
  std::string path;
  std::vector<std::string> arguments;
  bool xterm = false;  // TERM=xterm-256color, no COLORTERM
};

void exec_program(const ProgramCall& call) {
  if (call.xterm) {
    setenv("TERM", "xterm-256color", 1);
    unsetenv("COLORTERM");
  }
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(call.path.c_str()));
  for (const auto& a : call.arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  // execv returns only on failure, and spawn then ends the child. The argv pointers borrow the
  // strings of call, which last until the new program replaces this one.
  execv(call.path.c_str(), argv.data());
}

void spawn(PtyRun& run, const std::filesystem::path& dir, const ProgramCall& call) {
  winsize size{};
  size.ws_col = pc::screen_columns;
  size.ws_row = pc::screen_rows;
  run.pid = forkpty(&run.master, nullptr, nullptr, &size);
  if (run.pid == 0) {
    if (chdir(dir.c_str()) == 0) exec_program(call);
    _exit(127);
  }
}

void send(const PtyRun& run, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = write(run.master, bytes.data() + done, bytes.size() - done);
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

// Reads what arrives within wait_ms into the emulator and sends back its
// answers; false when nothing came.
bool pump(PtyRun& run, int wait_ms) {
  pollfd fd{run.master, POLLIN, 0};
  if (poll(&fd, 1, wait_ms) <= 0) return false;
  char buffer[65536];
  const ssize_t n = read(run.master, buffer, sizeof buffer);
  if (n <= 0) return false;
  const std::string answer = run.emulator.feed(buffer, static_cast<std::size_t>(n));
  if (!answer.empty()) send(run, answer);
  return true;
}

void pump_quiet(PtyRun& run) {
  while (pump(run, quiet_ms)) {
  }
}

bool row_shows(const PtyRun& run, const pc::ScreenFrame& frame, int row) {
  for (int column = 1; column <= pc::screen_columns; ++column) {
    const auto ch =
        static_cast<std::uint8_t>(frame.cells[(row - 1) * pc::screen_columns + column - 1] & 0xFF);
    // Characters alone are compared, not the attribute in the cell's high byte. Row 25, column 1
    // is cell 24 * 80 = 1920. A no-break space is expected as a plain space.
    const char32_t u = pc::cp437_unicode[ch];
    if (run.emulator.glyph(row, column) != (u == 0x00A0 ? U' ' : u)) return false;
  }
  return true;
}

// The full first frame has come back once the menu bar and the title line
// both show as they should.
bool wait_for_frame(PtyRun& run, const pc::ScreenFrame& frame) {
  const auto end = Clock::now() + std::chrono::duration<double>(start_limit_seconds);
  while (Clock::now() < end) {
    // Rows are compared after new output, as the screen cannot change without it. pump returns as
    // soon as bytes arrive, so the 50 ms does not round the measured time.
    if (pump(run, 50) && row_shows(run, frame, first_row) && row_shows(run, frame, last_row))
      return true;
  }
  return false;
}

// Waits up to limit_ms for the child to end, draining its output meanwhile.
bool reap(PtyRun& run, int limit_ms, int& status) {
  const auto start = Clock::now();
  while (ms_since(start) < limit_ms) {
    if (waitpid(run.pid, &status, WNOHANG) == run.pid) return true;
    // Draining keeps a child from blocking on a full terminal buffer while it shuts down. On Linux
    // the poll also wakes when the child's side closes, so an exit need not wait out the 10 ms.
    pump(run, 10);
  }
  return false;
}

void end_run(PtyRun& run) {
  int status = 0;
  kill(run.pid, SIGTERM);
  if (!reap(run, exit_limit_ms, status)) {
    kill(run.pid, SIGKILL);
    waitpid(run.pid, &status, 0);
  }
  close(run.master);
}

// The process's peak resident set size so far.
long vm_hwm_kib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // From a line such as "VmHWM:    5120 kB" the first 6 characters are skipped and strtol stops at
  // the unit, which gives 5120. The child has to be alive: an ended process has no such line, and
  // the result is -1.
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

std::filesystem::path frame_file(const std::filesystem::path& dir) {
  return dir / frame_file_name;
}

void write_frame_file(const std::filesystem::path& dir, const pc::ScreenFrame& frame) {
  pc::RenderState state;
  std::string out;
  pc::render_frame(state, frame, out);
  std::ofstream(frame_file(dir), std::ios::binary) << out;
}

ProgramCall editor_call() {
  return {MORVO_BINARY, {}, true};
}

ProgramCall one_frame_call(const std::filesystem::path& dir) {
  // Runs this same binary again, and main turns it into the one-frame program. The child changes
  // to dir before the exec, so dir has to be absolute for the file's path to hold.
  return {"/proc/self/exe", {one_frame_argument, frame_file(dir).string()}, false};
}

double time_to_frame(const std::filesystem::path& dir, const ProgramCall& call,
                     const pc::ScreenFrame& frame) {
  PtyRun run;
  const auto start = Clock::now();
  spawn(run, dir, call);
  const bool shown = wait_for_frame(run, frame);
  const double ms = ms_since(start);
  end_run(run);
  return shown ? ms : -1;
}

double time_to_exit(const std::filesystem::path& dir, const ProgramCall& call) {
  PtyRun run;
  const auto start = Clock::now();
  spawn(run, dir, call);
  int status = 0;
  const bool ended = reap(run, exit_limit_ms, status);
  const double ms = ms_since(start);
  if (!ended) {
    kill(run.pid, SIGKILL);
    waitpid(run.pid, &status, 0);
  }
  // The child is already collected here, so end_run, which would signal its pid again, is not
  // used.
  close(run.master);
  return ended ? ms : -1;
}

std::string alt(char letter) {
  return std::string("\x1b") + letter;
}

// Menus, a dialog with an edited value, the view and about boxes, a click,
// the keyboard menu and resizes (one below 80x25); nothing is saved.
std::vector<std::string> session_keys() {
  const std::string escape = "\x1b", down = "\x1b[B", right = "\x1b[C", enter = "\r";
  const std::string f10 = "\x1b[21~", press = "\x1b[<0;3;1M", release = "\x1b[<0;3;1m";
  return {alt('f'), down,    down,   right,    down, escape, escape,   alt('o'), "g",
          "500",    enter,   enter,  alt('f'), "v",  enter,  alt('f'), "a",      enter,
          press,    release, escape, escape,   f10,  right,  down,     escape,   escape};
}

void resize(PtyRun& run, int columns, int rows) {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  // The kernel tells the child of the new size with SIGWINCH. The emulator follows before more
  // output is read, so the redraw is parsed at the new size.
  ioctl(run.master, TIOCSWINSZ, &size);
  run.emulator.resize(columns, rows);
  pump_quiet(run);
}

// Waiting for 150 ms of silence after each key keeps a lone escape apart from the key that
// follows. With 27 keys and 3 resizes a session takes at least 4.5 seconds while the child runs.
// The last resize restores the starting size.
void play_session(PtyRun& run) {
  for (const auto& key : session_keys()) {
    send(run, key);
    pump_quiet(run);
  }
  resize(run, 100, 30);
  resize(run, 60, 20);
  resize(run, pc::screen_columns, pc::screen_rows);
}

}  // namespace

int run_one_frame_program(const char* file) {
  std::ifstream in(file, std::ios::binary);
  const std::string frame((std::istreambuf_iterator<char>(in)), {});
  termios t{};
  tcgetattr(STDIN_FILENO, &t);
  // Raw mode also turns off output translation, so the stored frame reaches the terminal byte for
  // byte.
  cfmakeraw(&t);
  tcsetattr(STDIN_FILENO, TCSANOW, &t);
  const std::string out = alternate_screen + frame;
  if (write(STDOUT_FILENO, out.data(), out.size()) != static_cast<ssize_t>(out.size())) return 1;
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0) {
  }
  return 0;
}

StartupFigures measure_startup(const std::filesystem::path& dir,
                               const pc::ScreenFrame& first_frame) {
  write_frame_file(dir, first_frame);
  std::vector<double> editor, one_frame, true_program;
  // Interleaved, so that a slow moment of the machine hits all three alike.
  for (int i = 0; i < startup_runs; ++i) {
    if (const double ms = time_to_frame(dir, editor_call(), first_frame); ms >= 0)
      editor.push_back(ms);
    if (const double ms = time_to_frame(dir, one_frame_call(dir), first_frame); ms >= 0)
      one_frame.push_back(ms);
    if (const double ms = time_to_exit(dir, {"/bin/true", {}, false}); ms >= 0)
      true_program.push_back(ms);
  }
  std::filesystem::remove(frame_file(dir));
  return {median(editor), median(one_frame), median(true_program), startup_runs};
}

MemoryFigures measure_peak_memory(const std::filesystem::path& dir,
                                  const pc::ScreenFrame& first_frame) {
  MemoryFigures figures;
  write_frame_file(dir, first_frame);
  {
    PtyRun run;
    spawn(run, dir, editor_call());
    if (wait_for_frame(run, first_frame)) {
      play_session(run);
      // Read before ctrl_x is sent, because the figure is gone from /proc once the child has
      // ended.
      figures.editor_kib = vm_hwm_kib(run.pid);
      send(run, ctrl_x);
      int status = 0;
      if (reap(run, exit_limit_ms, status)) {
        figures.editor_exited_normally = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        close(run.master);
      } else {
        end_run(run);
      }
    } else {
      end_run(run);
    }
  }
  {
    PtyRun run;
    spawn(run, dir, {"/bin/cat", {}, false});
    // cat draws no frame to wait for, so silence marks it as ready.
    pump_quiet(run);
    play_session(run);
    figures.cat_kib = vm_hwm_kib(run.pid);
    end_run(run);
  }
  {
    PtyRun run;
    spawn(run, dir, one_frame_call(dir));
    if (wait_for_frame(run, first_frame)) {
      play_session(run);
      figures.one_frame_kib = vm_hwm_kib(run.pid);
    }
    end_run(run);
  }
  std::filesystem::remove(frame_file(dir));
  return figures;
}

}  // namespace morvo::bench
