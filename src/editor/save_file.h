// The game's save file as far as the editor knows it: the first 40 bytes,
// and the seven statistics held as decimal texts.
#pragma once

#include <array>

#include "console/text.h"

namespace morvo {

constexpr int image_length = 40;
constexpr int statistic_count = 7;

// 1-based positions in SAVE.DAT.
constexpr int cleared_position = 22;
constexpr int gold_low_position = 23;
constexpr int gold_high_position = 24;

// Statistic numbers, as the Options items count them.
constexpr int stat_stamina = 1;
constexpr int stat_gold = 2;
constexpr int stat_defense = 3;
constexpr int stat_stealth = 4;
constexpr int stat_chop = 5;
constexpr int stat_swing = 6;
constexpr int stat_thrust = 7;

struct StatisticRecord {
  const char* name;
  int position;   // the byte in the file; Gold's low byte
  float largest;  // the largest value its dialog accepts
  const char* title;
};

// Indexed 1..7 by statistic number; entry 0 is not used.
extern const std::array<StatisticRecord, statistic_count + 1> statistic_table;

// The 40 bytes as read at start-up, never changed afterwards.
extern Text loaded_image;
// Each statistic's value as decimal text without blanks, indexed 1..7.
extern std::array<Text, statistic_count + 1> stat_text;

// Fills loaded_image and stat_text from SAVE.DAT, or ends the program when
// the file is missing or shorter than 40 bytes.
void load_save_file();
// Writes the statistics into a copy of loaded_image and the copy over the
// first 40 bytes of SAVE.DAT.
void write_save_file();
// The decimal text of the byte at a 1-based position of loaded_image.
Text byte_text(int position);

void reset_save_file_module();

}  // namespace morvo
