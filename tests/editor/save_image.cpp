/*
 * Builds a 40-byte save image holding the given statistics and appends the tail after it.
 */
#include "editor/program_run.h"

namespace morvo::testing {

std::string make_save(const SaveStats& stats, const std::string& tail) {
  std::string image;
  // Fillers run from 0xA0 to 0xC7, all different and nonzero, so moved or cleared bytes show.
  for (int i = 0; i < 40; ++i) image += static_cast<char>(0xA0 + i);
  const auto put = [&image](int position, int value) {
    image[static_cast<std::size_t>(position - 1)] = static_cast<char>(value);
  };
  put(23, stats.gold % 256);
  put(24, stats.gold / 256);
  put(25, stats.stamina);
  put(27, stats.defense);
  put(29, stats.stealth);
  put(38, stats.chop);
  put(39, stats.swing);
  put(40, stats.thrust);
  return image + tail;
}

}  // namespace morvo::testing
