/*
 * Checks the text helpers: numbers to text and back, rounding, slicing, trimming, fixed fields and
 * 16-bit values as bytes. They are called directly, without a simulated machine, and the tests
 * share no state. The conversion tests walk tables of input and expected result and print the
 * failing input. Text positions count from 1, and 0 means not found.
 */
#include "console/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace morvo {
namespace {

struct SingleCase {
  float value;
  const char* text;
};

TEST(NumberToText, SinglePrecision) {
  // Up to seven digits are kept, with a blank in place of a plus sign and no zero before the
  // point. A value that needs more places takes an exponent: .0123456 fits in seven decimals,
  // while 0.01234567 needs eight and becomes 1.234567E-02.
  const SingleCase cases[] = {
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {5.0f, " 5"},
      {-5.0f, "-5"},
      {40000.0f, " 40000"},
      {0.5f, " .5"},
      {-0.5f, "-.5"},
      {12.5f, " 12.5"},
      {0.1f, " .1"},
      {1.0f / 3.0f, " .3333333"},
      {2.0f / 3.0f, " .6666667"},
      {9999999.0f, " 9999999"},
      {10000000.0f, " 1E+07"},
      {1234567.5f, " 1234568"},
      // Exactly halfway: away from zero, not to the even neighbour.
      {1234566.5f, " 1234567"},
      {-2500000.5f, "-2500001"},
      {131072.25f, " 131072.3"},
      {12345678.0f, " 1.234568E+07"},
      {1e20f, " 1E+20"},
      {-1e20f, "-1E+20"},
      {1.5e20f, " 1.5E+20"},
      {1e-7f, " .0000001"},
      {1e-8f, " 1E-08"},
      {1.25e-8f, " 1.25E-08"},
      {0.01234567f, " 1.234567E-02"},
      {0.0123456f, " .0123456"},
      {65535.0f, " 65535"},
      {std::numeric_limits<float>::max(), " 3.402823E+38"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_to_text(c.value), c.text) << c.value;
}

struct DoubleCase {
  double value;
  const char* text;
};

TEST(NumberToText, DoublePrecision) {
  // Doubles keep fifteen digits and mark the exponent with D. 1E15 has sixteen digits and so
  // switches to it. Widening 0.1f brings out the float's own error, .100000001490116.
  const DoubleCase cases[] = {
      {0.0, " 0"},
      {-0.0, " 0"},
      {0.1, " .1"},
      {static_cast<double>(0.1f), " .100000001490116"},
      {1.0 / 3.0, " .333333333333333"},
      {40000.0, " 40000"},
      {-12.5, "-12.5"},
      {999999999999999.0, " 999999999999999"},
      {1e15, " 1D+15"},
      {1e20, " 1D+20"},
      {1e-15, " .000000000000001"},
      {1e-16, " 1D-16"},
      {1.5e300, " 1.5D+300"},
      {-2.5e-300, "-2.5D-300"},
      {1234567.5, " 1234567.5"},
      {100000000000000.5, " 100000000000001"},
  };
  for (const auto& c : cases) EXPECT_EQ(number_to_text(c.value), c.text) << c.value;
}

TEST(NumberToText, IntegersAndNonFinite) {
  EXPECT_EQ(number_to_text(0), " 0");
  EXPECT_EQ(number_to_text(5), " 5");
  EXPECT_EQ(number_to_text(-32768), "-32768");
  // Trimming on the left removes the blank that stands for the sign.
  EXPECT_EQ(trim_left(number_to_text(0)), "0");
  EXPECT_EQ(number_to_text(std::numeric_limits<double>::infinity()), " INF");
  EXPECT_EQ(number_to_text(-std::numeric_limits<float>::infinity()), "-INF");
}

struct ParseCase {
  const char* text;
  double value;
};

TEST(TextToNumber, DecimalForms) {
  // Blanks, tabs and line ends are skipped even between digits, so "1 2" is 12. Reading stops at
  // the first character that does not fit, and an exponent letter without digits is ignored: "12E"
  // is 12.
  const ParseCase cases[] = {
      {"", 0},         {"abc", 0},    {"  42", 42},     {"1 2", 12},      {"1\t2\r\n3", 123},
      {"- 5", -5},     {"+7", 7},     {"12abc", 12},    {"12.5.3", 12.5}, {".5", 0.5},
      {"-.25", -0.25}, {"3.", 3},     {".", 0},         {"-", 0},         {"1E3", 1000},
      {"1e3", 1000},   {"1D3", 1000}, {"2.5d-1", 0.25}, {"1E+2", 100},    {"1 E - 2", 0.01},
      {"12E", 12},     {"12Ex", 12},  {"0.1", 0.1},     {"1E-999", 0},    {"40000", 40000},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value) << c.text;
}

TEST(TextToNumber, BasedForms) {
  // &H is hexadecimal, &O or a bare & is octal: &17 is 8 + 7 = 15, and &19 stops before the 9 and
  // gives 1. &HFFFF is 65535, not -1.
  const ParseCase cases[] = {
      {"&H1F", 31}, {"&hff", 255}, {"&HFFFF", 65535}, {"&O17", 15}, {"&o7", 7},
      {"&17", 15},  {"&19", 1},    {"&H", 0},         {"&X5", 0},   {"  &H10", 16},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_to_number(c.text), c.value) << c.text;
}

TEST(TextToNumber, HugeExponentsGiveInfinity) {
  EXPECT_EQ(text_to_number("9E999"), std::numeric_limits<double>::infinity());
  // This exponent is itself too large for an int and must still end in infinity, with the sign
  // kept.
  EXPECT_EQ(text_to_number("-9D99999999999999999999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(text_to_number("1" + std::string(400, '0')), std::numeric_limits<double>::infinity());
}

TEST(RoundToInt, HalvesGoToEven) {
  // A half goes to the even neighbour, so 0.5 gives 0 and 1.5 gives 2. Values beyond the int range
  // stop at its limits.
  const std::pair<double, int> cases[] = {
      {0.5, 0},
      {1.5, 2},
      {2.5, 2},
      {3.5, 4},
      {-0.5, 0},
      {-1.5, -2},
      {-2.5, -2},
      {2.4999, 2},
      {2.5001, 3},
      {40000.0, 40000},
      {-7.6, -8},
      {65535, 65535},
      {1e300, 2147483647},
      {-1e300, -2147483647 - 1},
  };
  for (const auto& [x, n] : cases) EXPECT_EQ(round_to_int(x), n) << x;
  EXPECT_EQ(round_to_int(std::nan("")), 0);
}

TEST(TextOperations, PositionsAndSlices) {
  EXPECT_EQ(find_text("hello", "l"), 3);
  // The result counts from the start of the text, not from the starting position.
  EXPECT_EQ(find_text(4, "hello", "l"), 4);
  EXPECT_EQ(find_text(5, "hello", "l"), 0);
  EXPECT_EQ(find_text("hello", "z"), 0);
  EXPECT_EQ(find_text(9, "hello", "o"), 0);
  EXPECT_EQ(left_text("hello", 2), "he");
  EXPECT_EQ(left_text("hello", 9), "hello");
  EXPECT_EQ(left_text("hello", 0), "");
  // Lengths beyond the end are cut to what is there, and a start past the end gives an empty text.
  EXPECT_EQ(right_text("hello", 3), "llo");
  EXPECT_EQ(right_text("hello", 9), "hello");
  EXPECT_EQ(right_text("hello", 0), "");
  EXPECT_EQ(mid_text("hello", 2, 3), "ell");
  EXPECT_EQ(mid_text("hello", 4, 9), "lo");
  EXPECT_EQ(mid_text("hello", 6, 1), "");
  EXPECT_EQ(mid_text("hello", 2), "ello");
  EXPECT_EQ(mid_text("hello", 3, max_text_length), "llo");
}

TEST(TextOperations, OverwriteKeepsLength) {
  Text t = "abcdef";
  // The count, the new text's length and the places left all limit the change: here 3 of 4
  // characters go in, and in the next call 2 of 3.
  overwrite_text(t, 2, 3, "XYZW");
  EXPECT_EQ(t, "aXYZef");
  overwrite_text(t, 5, 9, "123");
  EXPECT_EQ(t, "aXYZ12");
  overwrite_text(t, 1, 1, "");
  EXPECT_EQ(t, "aXYZ12");
  // Position 7 is just past the end, so nothing changes.
  overwrite_text(t, 7, 1, "q");
  EXPECT_EQ(t, "aXYZ12");
}

TEST(TextOperations, CharactersCaseAndTrimming) {
  EXPECT_EQ(text_length(""), 0);
  // The literal is split because the a would otherwise be read as a third hex digit. The code is
  // 255, never negative.
  EXPECT_EQ(char_code("\xFF"
                      "a"),
            255);
  EXPECT_EQ(char_of(218), "\xDA");
  // Code 0 gives a text of one zero byte, not an empty one.
  EXPECT_EQ(char_of(0).size(), 1u);
  EXPECT_EQ(spaces(3), "   ");
  EXPECT_EQ(repeat_char(3, 196), "\xC4\xC4\xC4");
  EXPECT_EQ(repeat_char(2, "xy"), "xx");
  EXPECT_EQ(upper_case("mono \x82z{"), "MONO \x82Z{");
  EXPECT_EQ(trim_left("  a b  "), "a b  ");
  EXPECT_EQ(trim_right("  a b  "), "  a b");
  // Only blanks are trimmed; tabs stay.
  EXPECT_EQ(trim_right("\ta\t"), "\ta\t");
  EXPECT_EQ(trim_right("   "), "");
}

TEST(TextOperations, FixedFields) {
  const Text field = fixed_text("OK", 15);
  EXPECT_EQ(field, "OK" + spaces(13));
  EXPECT_EQ(trim_right(field), "OK");
  // A text longer than its field loses its end.
  EXPECT_EQ(fixed_text("Statistics view", 5), "Stati");
  EXPECT_EQ(fixed_text("", 3), "   ");
}

TEST(TextOperations, Int16Bytes) {
  // The low byte comes first: 40000 is 0x9C40, stored as 40 9C, and 500 = 1 x 256 + 244 is stored
  // as F4 01.
  EXPECT_EQ(int16_to_bytes(40000 - 65536), "\x40\x9C");
  EXPECT_EQ(int16_to_bytes(-1), "\xFF\xFF");
  EXPECT_EQ(int16_to_bytes(500), "\xF4\x01");
  EXPECT_EQ(bytes_to_int16("\xF4\x01"), 500);
  EXPECT_EQ(bytes_to_int16("\xFF\xFF"), -1);
  // The explicit length keeps the leading zero byte. 0x8000 has the sign bit alone, so it reads as
  // -32768.
  EXPECT_EQ(bytes_to_int16(Text("\x00\x80", 2)), -32768);
}

}  // namespace
}  // namespace morvo
