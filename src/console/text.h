// Texts and numbers as the whole system uses them: byte strings of codes
// 0-255 with 1-based positions, and the decimal forms of single- and
// double-precision reals.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace morvo {

using Text = std::string;
using int16 = std::int16_t;

constexpr int16 true_flag = -1;
constexpr int16 false_flag = 0;
constexpr int max_text_length = 32767;

int text_length(std::string_view t);
int char_code(std::string_view t);
Text char_of(int code);
int find_text(std::string_view t, std::string_view needle);
int find_text(int start, std::string_view t, std::string_view needle);
Text left_text(std::string_view t, int n);
Text right_text(std::string_view t, int n);
Text mid_text(std::string_view t, int start, int n = max_text_length);
void overwrite_text(Text& variable, int start, int n, std::string_view source);
Text spaces(int n);
Text repeat_char(int n, int code);
Text repeat_char(int n, std::string_view t);
Text upper_case(std::string_view t);
Text trim_left(std::string_view t);
Text trim_right(std::string_view t);

// A fixed-length field's stored form: padded with blanks or cut to width.
Text fixed_text(std::string_view t, int width);

// Decimal text with a leading blank for values of 0 or more: integers give
// their digits, single precision 7 and double precision 15 significant
// digits, with E (single) or D (double) exponent forms.
Text number_to_text(int n);
Text number_to_text(float x);
Text number_to_text(double x);
// The number at the start of t as a double; 0 when there is none.
double text_to_number(std::string_view t);

Text int16_to_bytes(int n);
int16 bytes_to_int16(std::string_view t);
// Nearest integer, halves to even.
std::int32_t round_to_int(double x);

}  // namespace morvo
