// Start-up time to the first full frame and peak memory of morvo-edit on a
// pseudo-terminal, each beside baseline programs measured in the same run.
#pragma once

#include <filesystem>

#include "pc/terminal_renderer.h"

namespace morvo::bench {

struct StartupFigures {
  double editor_ms = -1;     // spawn until rows 1 and 25 of the first frame show
  double one_frame_ms = -1;  // the same for a program that only writes that frame
  double true_ms = -1;       // spawn until /bin/true has ended
  int runs = 0;
};

struct MemoryFigures {
  long editor_kib = -1;  // VmHWM at the end of a scripted session
  long cat_kib = -1;     // /bin/cat given the same keys
  long one_frame_kib = -1;
  bool editor_exited_normally = false;
};

// The argument that makes the benchmark binary act as the one-frame program.
inline constexpr char one_frame_argument[] = "--one-frame";

// The one-frame program: raw mode, the alternate screen, the frame stored in
// `frame_file` in one write, then waits until its input ends.
int run_one_frame_program(const char* frame_file);

// `first_frame` is the editor's first full frame as the scripted front-end
// saw it; `dir` holds SAVE.DAT.
StartupFigures measure_startup(const std::filesystem::path& dir,
                               const pc::ScreenFrame& first_frame);
MemoryFigures measure_peak_memory(const std::filesystem::path& dir,
                                  const pc::ScreenFrame& first_frame);

}  // namespace morvo::bench
