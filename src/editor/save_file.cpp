/*
 * Loads the save file into a byte image, turns seven statistics into editable texts and writes
 * them back. loaded_image keeps the bytes as read, while stat_text holds the current values.
 * write_save_file patches a copy of the image, so bytes it does not set are written back as
 * loaded; a load must therefore come first.
 */
#include "editor/save_file.h"

#include "console/console.h"
#include "pc/dos.h"

namespace morvo {

// Row 0 is a filler so that statistic numbers index directly. Positions are 1-based bytes in the
// file; the one for Gold is its low byte only.
const std::array<StatisticRecord, statistic_count + 1> statistic_table = {{
    {"", 0, 0.0F, ""},
    {"Stamina", 25, 100.0F, "Stamina(0-100)"},
    {"Gold", gold_low_position, 40000.0F, "Gold(0-40000)"},
    {"Defense", 27, 100.0F, "Defense(0-100)"},
    {"Stealth", 29, 100.0F, "Stealth(0-100)"},
    {"Chop", 38, 100.0F, "Chop(0-100)"},
    {"Swing", 39, 100.0F, "Swing(1-100)"},
    {"Thrust", 40, 100.0F, "Thrust(0-100)"},
}};

Text loaded_image;
std::array<Text, statistic_count + 1> stat_text;

namespace {

constexpr int save_file_number = 1;
constexpr int byte_values = 256;
constexpr const char* load_name = "save.dat";
constexpr const char* save_name = "SAVE.DAT";
constexpr const char* not_found_message = "The file SAVE.DAT was not found.";

[[noreturn]] void end_without_save_file() {
  set_color(7, 0);
  clear_screen();
  print_line(not_found_message);
  // The message is passed on as the report too, so that it is still seen on the normal screen
  // after the run.
  end_program(pc::exit_failure, not_found_message);
}

Text gold_text() {
  const auto low = static_cast<float>(text_to_number(byte_text(gold_low_position)));
  const auto high = static_cast<float>(text_to_number(byte_text(gold_high_position)));
  // A low byte of 64 and a high byte of 156 give 156 x 256 + 64 = 40000.
  const float gold = static_cast<float>(high * static_cast<float>(byte_values)) + low;
  return trim_left(number_to_text(gold));
}

// The file's byte for a statistic text: the nearest whole value, halves to
// even.
Text stat_byte(int stat) {
  return char_of(round_to_int(text_to_number(stat_text[stat])));
}

void put_gold(Text& image) {
  const double gold = text_to_number(stat_text[stat_gold]);
  // Reverses gold_text: 40000 leaves a remainder of 64 for the low byte, and 156.25 - 0.25 = 156
  // for the high byte.
  const double low = round_to_int(gold) % byte_values;
  const double high = gold / byte_values - low / byte_values;
  overwrite_text(image, gold_low_position, 1, char_of(round_to_int(low)));
  overwrite_text(image, gold_high_position, 1, char_of(round_to_int(high)));
}

}  // namespace

// A position past the end of the image reads as "0", since char_code gives 0 for an empty text.
Text byte_text(int position) {
  return trim_left(number_to_text(char_code(mid_text(loaded_image, position, 1))));
}

void load_save_file() {
  // A missing file is not opened at all: the open would create it (to be
  // removed again), and in a folder that cannot be written it would fail
  // before the message could be shown.
  loaded_image.clear();
  if (!pc::find_dos_name(load_name).empty()) {
    open_binary_file(load_name, save_file_number);
    loaded_image = read_file_bytes(image_length, save_file_number);
    close_file(save_file_number);
  }
  // A file shorter than image_length is treated like a missing one, so the positions read below
  // all lie inside the image.
  if (text_length(loaded_image) < image_length) end_without_save_file();

  stat_text[stat_gold] = gold_text();
  for (int stat = 1; stat <= statistic_count; ++stat) {
    if (stat != stat_gold) stat_text[stat] = byte_text(statistic_table[stat].position);
  }
}

void write_save_file() {
  // Edits go into a copy, so loaded_image stays as read and a later save starts from the same
  // bytes.
  Text image = loaded_image;
  put_gold(image);
  overwrite_text(image, cleared_position, 1, char_of(0));
  for (int stat = 1; stat <= statistic_count; ++stat) {
    if (stat != stat_gold)
      overwrite_text(image, statistic_table[stat].position, 1, stat_byte(stat));
  }
  open_binary_file(save_name, save_file_number);
  write_file_bytes(save_file_number, 1, image);
  close_file(save_file_number);
}

void reset_save_file_module() {
  loaded_image.clear();
  for (Text& t : stat_text) t.clear();
}

}  // namespace morvo
