/*
 * Byte-string operations with 1-based positions, and conversions between numbers and text.
 * Printing a real goes through real_to_text, which has round_decimal produce digits and a power of
 * ten and then picks plain_form or exponent_form. Reading starts in text_to_number, which sends a
 * leading & to read_based and the rest to read_decimal, where a Reader gathers a form that strtod
 * accepts. Counts below 0 act as 0 and counts past the end are cut. No state is kept between
 * calls.
 */
#include "console/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace morvo {
namespace {

constexpr int byte_mask = 0xFF;
constexpr char blank = ' ';
constexpr int single_digits = 7;
constexpr int double_digits = 15;
constexpr char single_exponent = 'E';
constexpr char double_exponent = 'D';
// Exponents beyond this already overflow or underflow any double; capping
// keeps the accumulation from overflowing on absurd inputs.
constexpr long exponent_cap = 100000;

// Negative counts must be raised to 0 before the cast, or they would become huge unsigned values
// and select the whole text.
int clamp_count(int n, std::size_t size) {
  return static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(std::max(n, 0)), size));
}

bool is_ignored_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// The value starts at the base itself, so a character that is no digit fails the last test just as
// a digit too large does: '8' in base 8 gives -1.
int digit_value(char c, int base) {
  int value = base;
  if (is_digit(c)) {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value < base ? value : -1;
}

char upper_char(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// A decimal value rounded to `precision` significant digits: the digits
// without trailing zeros and the power of ten of the first one.
struct Decimal {
  std::string digits;
  int exponent = 0;
};

// Enough places after the first digit for the exact decimal expansion of
// any double, so that a value lying exactly halfway is seen as such.
constexpr int exact_places = 780;

// Adds one unit in the last place of `digits`; a carry out of the first
// digit gives "1" one power of ten higher.
void round_up(Decimal& d) {
  // Trailing nines become zeros until a digit can take the carry: "129" becomes "130", while "999"
  // runs out of digits and becomes "1" with the exponent one higher.
  for (auto at = d.digits.rbegin(); at != d.digits.rend(); ++at) {
    if (*at != '9') {
      ++*at;
      return;
    }
    *at = '0';
  }
  d.digits = "1";
  ++d.exponent;
}

// Rounds the magnitude half away from zero, as a printed number is rounded:
// the exact expansion decides, so a halfway value always goes up.
Decimal round_decimal(double x, int precision) {
  // The 32 extra bytes leave room for the first digit, the point, the exponent and the closing
  // zero.
  char buffer[exact_places + 32];
  std::snprintf(buffer, sizeof buffer, "%.*e", exact_places, x);
  const std::string text(buffer);
  const std::size_t e_at = text.find('e');
  Decimal d;
  std::string all_digits;
  for (std::size_t i = 0; i < e_at; ++i)
    if (is_digit(text[i])) all_digits += text[i];
  // The digit just after the kept ones decides the rounding: 1234567.5 at 7 digits keeps 1234567,
  // sees the 5 and becomes 1234568. That digit is there because the expansion is far longer than
  // either precision used.
  d.digits = all_digits.substr(0, precision);
  d.exponent = std::atoi(text.c_str() + e_at + 1);
  if (all_digits[precision] >= '5') round_up(d);
  while (d.digits.size() > 1 && d.digits.back() == '0') d.digits.pop_back();
  return d;
}

// Digits "15" with exponent 20 and letter E give "1.5E+20"; the exponent has at least two digits.
Text exponent_form(const Decimal& d, char letter) {
  Text out(1, d.digits[0]);
  if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%c%c%02d", letter, d.exponent < 0 ? '-' : '+',
                std::abs(d.exponent));
  return out + buffer;
}

// No zero is put before the point: "5" with exponent -2 gives ".05". Digits "125" with exponent 1
// give "12.5", and "12" with exponent 3 is filled up to "1200".
Text plain_form(const Decimal& d) {
  const int before_point = d.exponent + 1;
  const int count = static_cast<int>(d.digits.size());
  if (before_point <= 0) return '.' + Text(-before_point, '0') + d.digits;
  if (before_point >= count) return d.digits + Text(before_point - count, '0');
  return d.digits.substr(0, before_point) + '.' + d.digits.substr(before_point);
}

Text real_to_text(double x, int precision, char letter) {
  if (std::isnan(x)) return " NAN";
  if (std::isinf(x)) return x < 0 ? "-INF" : " INF";
  if (x == 0) return " 0";
  const Text sign = x < 0 ? "-" : " ";
  const Decimal d = round_decimal(std::fabs(x), precision);
  // The plain form is kept while neither side of the point needs more places than the precision.
  // In single precision 1234567 stays plain, but 10000000 needs 8 places and prints as 1E+07. The
  // test uses the rounded digits, so a carry or dropped zeros count.
  const int before_point = d.exponent + 1;
  const int after_point = static_cast<int>(d.digits.size()) - before_point;
  if (before_point > precision || after_point > precision) return sign + exponent_form(d, letter);
  return sign + plain_form(d);
}

// A cursor that steps over blanks, tabs and line ends, also between digits, so "1 2 3" reads as
// 123. peek leaves the cursor on the character it returns; the caller advances it.
struct Reader {
  std::string_view t;
  std::size_t at = 0;

  void skip_spaces() {
    while (at < t.size() && is_ignored_space(t[at])) ++at;
  }
  // The next character that counts in a decimal number, or 0 at the end.
  char peek() {
    skip_spaces();
    return at < t.size() ? t[at] : '\0';
  }
};

// Called with the cursor just past the exponent letter. Without digits the result is 0, so "5E"
// reads as 5.
long read_exponent(Reader& r) {
  long sign = 1;
  if (r.peek() == '+' || r.peek() == '-') {
    if (r.peek() == '-') sign = -1;
    ++r.at;
  }
  long value = 0;
  while (is_digit(r.peek())) {
    value = std::min(value * 10 + (r.t[r.at] - '0'), exponent_cap);
    ++r.at;
  }
  return sign * value;
}

double read_decimal(std::string_view t) {
  Reader r{t};
  std::string number;
  // peek has already moved the cursor to the sign, so taking the character at r.at is right; the
  // digit loops below rely on the same.
  if (r.peek() == '+' || r.peek() == '-') number += r.t[r.at++];
  bool any_digit = false;
  while (is_digit(r.peek())) {
    number += r.t[r.at++];
    any_digit = true;
  }
  if (r.peek() == '.') {
    number += r.t[r.at++];
    while (is_digit(r.peek())) {
      number += r.t[r.at++];
      any_digit = true;
    }
  }
  // A lone sign or point ends here with 0, before any exponent is looked at.
  if (!any_digit) return 0;
  const char e = upper_char(r.peek());
  if (e == 'E' || e == 'D') {
    ++r.at;
    // strtod does not know the D exponent, so both letters are written as e: "1D3" becomes "1e3"
    // and gives 1000.
    number += 'e' + std::to_string(read_exponent(r));
  }
  // strtod rounds correctly; an overflow gives infinity, an underflow 0.
  return std::strtod(number.c_str(), nullptr);
}

// Stops at the first character that is no digit of the base, and gives 0 when there is none.
// Summing in a double keeps long inputs from overflowing an integer.
double read_whole(std::string_view t, int base) {
  double value = 0;
  for (char c : t) {
    const int digit = digit_value(c, base);
    if (digit < 0) break;
    value = value * base + digit;
  }
  return value;
}

// The & forms: &H hexadecimal, &O or & with a digit octal.
double read_based(std::string_view t) {
  // A lone & has no second character; it falls through to the last line, where the empty rest
  // gives 0.
  const char kind = t.size() > 1 ? upper_char(t[1]) : '\0';
  if (kind == 'H') return read_whole(t.substr(2), 16);
  if (kind == 'O') return read_whole(t.substr(2), 8);
  return read_whole(t.substr(1), 8);
}

}  // namespace

int text_length(std::string_view t) {
  return static_cast<int>(t.size());
}

int char_code(std::string_view t) {
  return t.empty() ? 0 : static_cast<unsigned char>(t[0]);
}

Text char_of(int code) {
  return Text(1, static_cast<char>(code & byte_mask));
}

int find_text(std::string_view t, std::string_view needle) {
  return find_text(1, t, needle);
}

// Positions below 1 count as 1, and 0 means not found. An empty needle is found at the start
// position, unless the text is empty or the start lies past its end.
int find_text(int start, std::string_view t, std::string_view needle) {
  start = std::max(start, 1);
  if (t.empty() || static_cast<std::size_t>(start) > t.size()) return 0;
  const std::size_t at = t.find(needle, static_cast<std::size_t>(start - 1));
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

Text left_text(std::string_view t, int n) {
  return Text(t.substr(0, clamp_count(n, t.size())));
}

Text right_text(std::string_view t, int n) {
  const int count = clamp_count(n, t.size());
  return Text(t.substr(t.size() - count));
}

// A start below 1 is moved to 1 without shortening n; a start past the end gives an empty text.
Text mid_text(std::string_view t, int start, int n) {
  start = std::max(start, 1);
  if (static_cast<std::size_t>(start) > t.size()) return "";
  const std::string_view rest = t.substr(start - 1);
  return Text(rest.substr(0, clamp_count(n, rest.size())));
}

// The length of the variable stays as it is: the count is the least of n, the source length and
// the room left. Writing "XYZ" at position 4 of "ABCDE" gives "ABCXY".
void overwrite_text(Text& variable, int start, int n, std::string_view source) {
  if (start < 1 || static_cast<std::size_t>(start) > variable.size()) return;
  const std::size_t room = variable.size() - (start - 1);
  const std::size_t count =
      std::min<std::size_t>({static_cast<std::size_t>(std::max(n, 0)), source.size(), room});
  std::copy_n(source.begin(), count, variable.begin() + (start - 1));
}

Text spaces(int n) {
  return Text(std::max(n, 0), blank);
}

Text repeat_char(int n, int code) {
  return Text(std::max(n, 0), static_cast<char>(code & byte_mask));
}

// Only the first character of t is repeated; an empty t gives an empty text.
Text repeat_char(int n, std::string_view t) {
  return t.empty() ? Text() : Text(std::max(n, 0), t[0]);
}

Text upper_case(std::string_view t) {
  Text out(t);
  std::transform(out.begin(), out.end(), out.begin(), upper_char);
  return out;
}

Text trim_left(std::string_view t) {
  const std::size_t first = t.find_first_not_of(blank);
  return first == std::string_view::npos ? Text() : Text(t.substr(first));
}

Text trim_right(std::string_view t) {
  const std::size_t last = t.find_last_not_of(blank);
  return last == std::string_view::npos ? Text() : Text(t.substr(0, last + 1));
}

Text fixed_text(std::string_view t, int width) {
  Text out = left_text(t, width);
  out.resize(std::max(width, 0), blank);
  return out;
}

// to_string brings the minus sign itself, so only values of 0 or more get the blank.
Text number_to_text(int n) {
  return (n >= 0 ? " " : "") + std::to_string(n);
}

Text number_to_text(float x) {
  return real_to_text(x, single_digits, single_exponent);
}

Text number_to_text(double x) {
  return real_to_text(x, double_digits, double_exponent);
}

// Leading blanks are skipped first so that an & after them is still recognised.
double text_to_number(std::string_view t) {
  Reader r{t};
  r.skip_spaces();
  const std::string_view rest = t.substr(r.at);
  if (!rest.empty() && rest[0] == '&') return read_based(rest);
  return read_decimal(rest);
}

// Low byte first: 258 gives the bytes 2 and 1.
Text int16_to_bytes(int n) {
  Text out(2, '\0');
  out[0] = static_cast<char>(n & byte_mask);
  out[1] = static_cast<char>((n >> 8) & byte_mask);
  return out;
}

// Missing bytes count as 0. The bytes 255 and 255 make 65535, which becomes -1 as an int16.
int16 bytes_to_int16(std::string_view t) {
  const int low = char_code(t);
  const int high = t.size() > 1 ? static_cast<unsigned char>(t[1]) : 0;
  return static_cast<int16>(static_cast<std::uint16_t>(high << 8 | low));
}

std::int32_t round_to_int(double x) {
  if (std::isnan(x)) return 0;
  constexpr double lowest = std::numeric_limits<std::int32_t>::min();
  // The clamp has to come before the cast, because converting a double outside the integer's range
  // is undefined.
  constexpr double highest = std::numeric_limits<std::int32_t>::max();
  // nearbyint in the default rounding mode sends halves to the even side.
  const double rounded = std::nearbyint(std::clamp(x, lowest, highest));
  return static_cast<std::int32_t>(rounded);
}

}  // namespace morvo
