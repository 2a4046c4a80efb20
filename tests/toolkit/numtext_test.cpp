// Table tests of the console's pure text algorithms:
// number texts, PrintFormatted templates, line-input parsing, ValueOf, hex
// and octal texts and the command tail.
#include "toolkit/numtext.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace cv3 {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kInfF = std::numeric_limits<float>::infinity();

// text begins with the sign position, a blank or a minus. The blank that the console prints behind
// a number is not part of it.
struct SingleRow {
  float value;
  const char* text;
};

// A single is shown with up to seven significant digits. It stays in plain form while seven places
// before or after the point can hold those digits. So 1.5e-6 is " .0000015", but 1.5e-7 would need
// eight decimals and gets an exponent, as does 0.099999994, whose seven digits would start at the
// second decimal. A rounding carry can shorten the text: 123.99996 becomes 124. Negative zero
// loses its sign.
TEST(NumberTextTest, Single) {
  const SingleRow rows[] = {
      {100.0f / 7.0f, " 14.28571"},
      {12345678.0f, " 1.234568E+07"},
      {1e-8f, " 1E-08"},
      {1.9999999f, " 2"},
      {123.99996f, " 124"},
      {0.1234567f, " .1234567"},
      {0.099999994f, " 9.999999E-02"},
      {1000000.0f, " 1000000"},
      {10000000.0f, " 1E+07"},
      {1234567.0f, " 1234567"},
      {0.0000001f, " .0000001"},
      {-0.25f, "-.25"},
      {0.5f, " .5"},
      {0.0f, " 0"},
      {-0.0f, " 0"},
      {5.0f, " 5"},
      {-5.0f, "-5"},
      {3.0f, " 3"},
      {1234.5f, " 1234.5"},
      {0.001f, " .001"},
      {0.1f, " .1"},
      {1.5e-5f, " .000015"},
      {1.5e-6f, " .0000015"},
      {1.5e-7f, " 1.5E-07"},
      {1e10f, " 1E+10"},
      {1e38f, " 1E+38"},
      {1e-10f, " 1E-10"},
      {-12345678.0f, "-1.234568E+07"},
      {16777216.0f, " 1.677722E+07"},
      // An exact tie on the first dropped digit rounds up (half up), not to even.
      {12345665.0f, " 1.234567E+07"},
      {-12345665.0f, "-1.234567E+07"},
      {9999999.0f, " 9999999"},
      {0.99999994f, " .9999999"},
      {FLT_MAX, " 3.402823E+38"},
      {-FLT_MAX, "-3.402823E+38"},
      {FLT_MIN, " 1.175494E-38"},
      {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
      {-std::numeric_limits<float>::denorm_min(), "-1.401298E-45"},
      {1e-40f, " 9.999946E-41"},
      {kInfF, " Inf"},
      {-kInfF, "-Inf"},
      {std::numeric_limits<float>::quiet_NaN(), " NaN"},
  };
  for (const SingleRow& r : rows) {
    EXPECT_EQ(NumberText(r.value), r.text) << "value " << static_cast<double>(r.value);
  }
}

// The same layout as SingleRow; the exponent letter in text is D instead of E.
struct DoubleRow {
  double value;
  const char* text;
};

// The rule for singles holds here with sixteen digits in place of seven: 1e-16 still fits sixteen
// decimals, while 1e-17 turns to D form. 0.1 + 0.2 is stored slightly above .3, but the difference
// first shows in the seventeenth digit, so the text is " .3". 2/3 ends in 6 and not 7 because the
// stored double lies just below the true fraction and its seventeenth digit is a 2.
TEST(NumberTextTest, Double) {
  const DoubleRow rows[] = {
      {2.0 / 3.0, " .6666666666666666"},
      {std::exp(1.0), " 2.718281828459045"},
      {1e16, " 1D+16"},
      {1e15, " 1000000000000000"},
      {1e100, " 1D+100"},
      {1e-100, " 1D-100"},
      {-1e-100, "-1D-100"},
      {1e-16, " .0000000000000001"},
      {1e-17, " 1D-17"},
      {1e-5, " .00001"},
      {1.5e-17, " 1.5D-17"},
      {0.1, " .1"},
      {0.1 + 0.2, " .3"},
      {100.0 / 7.0, " 14.28571428571429"},
      {-0.25, "-.25"},
      {0.5, " .5"},
      {0.0, " 0"},
      {-0.0, " 0"},
      {5.0, " 5"},
      {-5.0, "-5"},
      {123456789012345678.0, " 1.234567890123457D+17"},
      // An exact tie on the first dropped digit rounds up (half up), not to even.
      {1234567890123456.5, " 1234567890123457"},
      {DBL_MAX, " 1.797693134862316D+308"},
      {-DBL_MAX, "-1.797693134862316D+308"},
      {DBL_MIN, " 2.225073858507201D-308"},
      {std::numeric_limits<double>::denorm_min(), " 4.940656458412465D-324"},
      {-std::numeric_limits<double>::denorm_min(), "-4.940656458412465D-324"},
      {1e-310, " 9.999999999999969D-311"},  // a subnormal: fewer bits
      {kInf, " Inf"},
      {-kInf, "-Inf"},
      {std::numeric_limits<double>::quiet_NaN(), " NaN"},
  };
  for (const DoubleRow& r : rows) {
    // NaN never equals itself, so comparing texts is what lets the NaN row take part in the table.
    EXPECT_EQ(NumberText(r.value), r.text) << "value " << r.value;
  }
}

// The value is narrowed to a single before its digits are made, so 2/3 gives seven digits, "
// .6666667", where the double text has sixteen.
TEST(NumberTextTest, SingleFromDouble) {
  EXPECT_EQ(NumberTextSingle(0.1), " .1");
  EXPECT_EQ(NumberTextSingle(100.0 / 7.0), " 14.28571");
  EXPECT_EQ(NumberTextSingle(2.0 / 3.0), " .6666667");
  EXPECT_EQ(NumberTextSingle(static_cast<double>(FLT_MAX)), " 3.402823E+38");
  // Just below and at FLT_MAX plus half an ulp (2^128 - 2^103).
  EXPECT_EQ(NumberTextSingle(std::nextafter(340282356779733661637539395458142568448.0, 0.0)),
            " 3.402823E+38");
  // This value lies exactly halfway between FLT_MAX and 2^128. A tie goes to the even neighbour,
  // which is 2^128 and out of range, hence Inf.
  EXPECT_EQ(NumberTextSingle(340282356779733661637539395458142568448.0), " Inf");
  EXPECT_EQ(NumberTextSingle(1e39), " Inf");
  EXPECT_EQ(NumberTextSingle(-1e39), "-Inf");
  // The smallest single above zero is about 1.4E-45, so this value becomes zero and no exponent is
  // shown.
  EXPECT_EQ(NumberTextSingle(1e-50), " 0");
}

// The braced types choose the integer overloads; a bare 5 would not say which width is meant.
TEST(NumberTextTest, Integers) {
  EXPECT_EQ(NumberText(std::int16_t{5}), " 5");
  EXPECT_EQ(NumberText(std::int16_t{-5}), "-5");
  EXPECT_EQ(NumberText(std::int16_t{0}), " 0");
  EXPECT_EQ(NumberText(std::int16_t{32767}), " 32767");
  EXPECT_EQ(NumberText(std::int16_t{-32768}), "-32768");
  EXPECT_EQ(NumberText(std::int32_t{5}), " 5");
  EXPECT_EQ(NumberText(std::int32_t{-5}), "-5");
  EXPECT_EQ(NumberText(std::int32_t{0}), " 0");
  EXPECT_EQ(NumberText(std::int32_t{2147483647}), " 2147483647");
  // The magnitude 2147483648 does not fit in 32 signed bits, so code that simply negated the value
  // before making digits would overflow here.
  EXPECT_EQ(NumberText(std::numeric_limits<std::int32_t>::min()), "-2147483648");
}

// A run of # is one field whose width is the length of the run, and & takes its value as text in
// full. For "##& a.m." with 9 and ":15", the 9 is right-aligned in two places and the text follows
// directly, giving " 9:15 a.m.".
TEST(FormatTemplateTest, Templates) {
  struct Row {
    const char* tmpl;
    // A FormatValue can be built from an integer, a single, a double or a text, so one row can mix
    // them.
    std::vector<FormatValue> values;
    const char* text;
  };
  // Three things end the output: the template running out with no values left, a field with no
  // value for it, and a template without fields, which is written once even when a value is left
  // over because another pass could never use it up. Numbers round half away from zero, so 2.5
  // gives 3, unlike line input, where 2.5 gives 2. The minus sign takes up a place of the field,
  // which is why -10 is too wide for "##".
  const std::vector<Row> rows = {
      {"##& a.m.", {9, ":15"}, " 9:15 a.m."},
      {"##& p.m.", {std::int16_t{11}, std::string(":59")}, "11:59 p.m."},
      {"##& a.m.", {1, ":00"}, " 1:00 a.m."},
      {"##", {0}, " 0"},
      {"##", {2.5}, " 3"},  // half away from zero
      {"##", {-2.5}, "-3"},
      {"##", {9.5}, "10"},
      {"##", {0.4}, " 0"},
      {"##", {-0.4}, " 0"},  // no "-0"
      {"##", {-9}, "-9"},
      {"##", {123}, "%123"},  // too wide: the PC's leading "%"
      {"##", {-10}, "%-10"},
      {"###", {5}, "  5"},
      {"#", {7.0f}, "7"},
      {"a&b", {"T"}, "aTb"},
      {"&", {""}, ""},
      {"&&", {"ab", "cd"}, "abcd"},
      {"no fields", {}, "no fields"},
      {"no fields", {1}, "no fields"},
      {"x## y", {}, "x"},  // stops in front of the first field without a value
      {"## and ##", {1}, " 1 and "},
      {"[##]", {1, 2}, "[ 1][ 2]"},  // values left over: the template again
      {"##", {1, 2, 3}, " 1 2 3"},
      {"&", {1.5}, " 1.5"},  // a number for "&": its number text
      {"##", {"ab"}, "ab"},  // a text for "#": right-aligned
      {"##", {"abc"}, "%abc"},
      {"##", {1e20}, "%100000000000000000000"},
      {"##", {kInf}, "%Inf"},
  };
  for (const Row& r : rows) {
    EXPECT_EQ(FormatTemplate(r.tmpl, std::span<const FormatValue>(r.values)), r.text) << r.tmpl;
  }
  // The same call with a braced list, as PrintFormatted is used; it must agree with the span form
  // used in the loop.
  EXPECT_EQ(FormatTemplate("##& a.m.", {9, ":15"}), " 9:15 a.m.");
}

// number counts just for accepted lines; refused rows hold 0 there as a filler.
struct InputRow {
  const char* line;
  bool ok;
  double number;
};

// Runs one table for one target type, so the integer and single tests share the same checks.
void CheckNumbers(InputType type, const std::vector<InputRow>& rows) {
  for (const InputRow& r : rows) {
    const InputItem item = ParseInputLine(r.line, type);
    EXPECT_EQ(item.ok, r.ok) << "line \"" << r.line << "\"";
    // The number is compared only when the line was accepted and should have been. A wrong verdict
    // thus gives one failure and no second one about a meaningless number.
    if (item.ok && r.ok) {
      EXPECT_EQ(item.number, r.number) << "line \"" << r.line << "\"";
      // Negative zero compares equal to zero, so the check above cannot see it. The integer types
      // must give a plain zero for "-0" and "-0.4"; a single may keep the sign.
      EXPECT_FALSE(std::signbit(item.number) && item.number == 0 && type != InputType::kSingle)
          << "negative zero from \"" << r.line << "\"";
    }
  }
}

TEST(ParseInputLineTest, Int16) {
  // Rounding comes before the range check, and ties go to the even neighbour. So 32767.4 becomes
  // 32767 and passes, while 32767.5 becomes 32768 and is refused. On the other side -32768.5
  // becomes -32768 and passes, but -32768.6 becomes -32769 and is refused. An empty or blank line
  // counts as 0. A tiny number such as 1e-400 is taken as 0, whereas 1e400 is out of range.
  CheckNumbers(InputType::kInt16, {
                                      {"5", true, 5},
                                      {"  12  ", true, 12},
                                      {"\t\n 12", true, 12},
                                      {"+7", true, 7},
                                      {"-7", true, -7},
                                      {"-0", true, 0},
                                      {"", true, 0},
                                      {"    ", true, 0},
                                      {"32767", true, 32767},
                                      {"-32768", true, -32768},
                                      {"40000", false, 0},
                                      {"32768", false, 0},
                                      {"-32769", false, 0},
                                      // Half to even, as the PC's integer conversion.
                                      {"2.5", true, 2},
                                      {"3.5", true, 4},
                                      {"-2.5", true, -2},
                                      {"2.6", true, 3},
                                      {"-0.4", true, 0},
                                      {".5", true, 0},
                                      {"5.", true, 5},
                                      {"32767.4", true, 32767},
                                      {"32767.5", false, 0},
                                      {"-32768.5", true, -32768},
                                      {"-32768.6", false, 0},
                                      {"1E3", true, 1000},
                                      {"1e3", true, 1000},
                                      {"1D3", true, 1000},
                                      {"15E-1", true, 2},
                                      {"1E+4", true, 10000},
                                      {"1E5", false, 0},
                                      {"1e-400", true, 0},
                                      {"1e400", false, 0},
                                      {"0000000000000000000000000000000000000042", true, 42},
                                      {"12abc", false, 0},
                                      {"1,5", false, 0},
                                      {"3,", false, 0},
                                      {",", false, 0},
                                      {"abc", false, 0},
                                      {".", false, 0},
                                      {"-", false, 0},
                                      {"+", false, 0},
                                      {"1 2", false, 0},  // no blanks inside a number
                                      {"- 5", false, 0},
                                      {"1E", false, 0},
                                      {"1e+", false, 0},
                                      {"1.2.3", false, 0},
                                      {"5%", false, 0},
                                      {"&H10", false, 0},
                                      {"\"5\"", false, 0},
                                      {"12\t", false, 0},  // only blanks may trail
                                  });
}

TEST(ParseInputLineTest, Int32) {
  // The same order of rounding and range check at the 32-bit limits: 2147483647.5 ties to the even
  // 2147483648 and is refused, and -2147483648.5 ties to the lowest value and passes. 40000,
  // refused as a 16-bit number, is accepted here.
  CheckNumbers(InputType::kInt32, {
                                      {"40000", true, 40000},
                                      {"2147483647", true, 2147483647.0},
                                      {"-2147483648", true, -2147483648.0},
                                      {"2147483648", false, 0},
                                      {"-2147483649", false, 0},
                                      {"2147483647.4", true, 2147483647.0},
                                      {"2147483647.5", false, 0},
                                      {"-2147483648.5", true, -2147483648.0},
                                      {"1e9", true, 1e9},
                                      {"1E10", false, 0},
                                      {"", true, 0},
                                      {"0.5", true, 0},
                                      {"1.5", true, 2},
                                      {"12abc", false, 0},
                                      {"1,5", false, 0},
                                      {"3,", false, 0},
                                  });
}

TEST(ParseInputLineTest, Single) {
  // Expected numbers are written as floats widened to double, because the result is a double
  // holding a single: 0.1f and 0.1 differ as doubles. 3.4028235E38 rounds to the largest single
  // and passes, while 3.5E38 would overflow and is refused. Too small a number is no error: 1E-50
  // gives 0. 16777217 is 2^24 + 1, halfway between two singles, and goes to the even one,
  // 16777216.
  CheckNumbers(InputType::kSingle,
               {
                   {"0.1", true, static_cast<double>(0.1f)},
                   {"100", true, 100},
                   {"-2.5", true, -2.5},
                   {"", true, 0},
                   {"  ", true, 0},
                   {"1.5D2", true, 150},
                   {"1E38", true, static_cast<double>(1e38f)},
                   {"3.4028235E38", true, static_cast<double>(FLT_MAX)},
                   {"-3.4028235E38", true, -static_cast<double>(FLT_MAX)},
                   {"3.5E38", false, 0},
                   {"1E39", false, 0},
                   {"-1E39", false, 0},
                   {"1E-40", true, static_cast<double>(1e-40f)},
                   {"1E-50", true, 0},
                   {"16777217", true, 16777216},
                   // Rounded to float in one step: just above the midpoint of 1 and
                   // the next float, which a detour through double would lose.
                   {"1.000000059604644775390625000001", true, 1.00000011920928955078125},
                   {"abc", false, 0},
                   {"12abc", false, 0},
                   {"1,5", false, 0},
                   {"3,", false, 0},
                   {"1 000", false, 0},
               });
}

// Blanks around an unquoted text are dropped, while quotes keep the blanks and commas inside them.
// A quote opens a quoted text only as the first character after the leading blanks, so ab"c is
// taken as it stands. After a closing quote nothing but blanks may follow. A comma outside quotes
// would begin a second item, and the line is refused.
TEST(ParseInputLineTest, Text) {
  struct Row {
    const char* line;
    bool ok;
    const char* text;
  };
  const Row rows[] = {
      {"hello", true, "hello"},
      {"  hello  ", true, "hello"},
      {"\t\n hello", true, "hello"},
      {"", true, ""},
      {"    ", true, ""},
      {"2+3*4", true, "2+3*4"},
      {"  bw 43  ", true, "bw 43"},
      {"\"  a, b  \"", true, "  a, b  "},
      {"\"abc\"   ", true, "abc"},
      {"  \"abc\"", true, "abc"},
      {"\"\"", true, ""},
      {"\"abc", true, "abc"},  // never closed: the rest of the line
      {"\"abc  ", true, "abc  "},
      {"ab\"c", true, "ab\"c"},
      {"\"abc\"x", false, ""},
      {"\"abc\",x", false, ""},
      {"\"abc\",", false, ""},
      {"a,b", false, ""},  // a second item
      {"a,", false, ""},
      {",", false, ""},
  };
  for (const Row& r : rows) {
    const InputItem item = ParseInputLine(r.line, InputType::kText);
    EXPECT_EQ(item.ok, r.ok) << "line \"" << r.line << "\"";
    // The text of a refused line is not checked, so the empty strings in those rows are just
    // fillers.
    if (r.ok) {
      EXPECT_EQ(item.text, r.text) << "line \"" << r.line << "\"";
    }
  }
}

// Unlike line input, ValueOf refuses nothing: it reads the longest number at the start of the text
// and ignores the rest. "1.2.3" stops at the second point and gives 1.2. An exponent letter
// without digits behind it is left unread, so "1E+" is 1. A sign must touch its digits, hence " -
// 5" is 0, and "0x10" ends at the x. Too large a number becomes infinity with its sign, and too
// small a one becomes 0.
TEST(ValueOfTest, Table) {
  struct Row {
    const char* text;
    double value;
  };
  const Row rows[] = {
      {"12", 12},
      {"  12abc", 12},
      {"\t\n7", 7},
      {"abc", 0},
      {"", 0},
      {"   ", 0},
      {"1.2.3", 1.2},
      {"...", 0},
      {".", 0},
      {".5", 0.5},
      {"5.", 5},
      {"-3.5", -3.5},
      {"+2", 2},
      {"1E3", 1000},
      {"1d3", 1000},
      {"2e-2x", 0.02},
      {"1E", 1},
      {"1E+", 1},
      {"1Ex", 1},
      {" - 5", 0},
      {"05", 5},
      {"12:30", 12},
      {"0x10", 0},
      {"1,5", 1},
      {"1 2", 1},
      {"1e-999", 0},
      {"1e999", kInf},
      {"-1e999", -kInf},
      {"123456789012345678901234567890", 123456789012345678901234567890.0},
  };
  // The comparison is exact, so "2e-2x" must give the very double that the literal 0.02 stands
  // for, not just one close to it.
  for (const Row& r : rows) EXPECT_EQ(ValueOf(r.text), r.value) << "text \"" << r.text << "\"";
}

// Negative values are shown as their 32-bit two's complement pattern, without a sign. The width is
// 32 bits even for values that fit in 16: -32768 is FFFF8000 and not 8000. Leading zeros are
// dropped, but zero itself keeps one digit.
TEST(BaseTextTest, HexAndOctal) {
  EXPECT_EQ(HexText(0), "0");
  EXPECT_EQ(HexText(10), "A");
  EXPECT_EQ(HexText(255), "FF");
  EXPECT_EQ(HexText(4096), "1000");
  EXPECT_EQ(HexText(-1), "FFFFFFFF");
  EXPECT_EQ(HexText(2147483647), "7FFFFFFF");
  EXPECT_EQ(HexText(std::numeric_limits<std::int32_t>::min()), "80000000");
  EXPECT_EQ(HexText(-32768), "FFFF8000");
  EXPECT_EQ(OctalText(0), "0");
  EXPECT_EQ(OctalText(7), "7");
  EXPECT_EQ(OctalText(8), "10");
  EXPECT_EQ(OctalText(511), "777");
  // An octal digit covers three bits, so 32 bits make ten full digits and a leading one of two
  // bits. With all the bits set that is a 3 followed by ten 7s.
  EXPECT_EQ(OctalText(-1), "37777777777");
  EXPECT_EQ(OctalText(2147483647), "17777777777");
  // Just the top bit is set. It is the upper of the two bits in the leading digit, which makes
  // that digit 2.
  EXPECT_EQ(OctalText(std::numeric_limits<std::int32_t>::min()), "20000000000");
}

// The arguments are joined with one blank, blanks at the front are dropped and letters are turned
// to capitals. The trimming applies to the joined text: "  " and "x" give "X", with nothing left
// of the first argument or the blank behind it.
TEST(CommandTailTest, Table) {
  EXPECT_EQ(CommandTailOf(std::vector<std::string>{"  bw 43"}), "BW 43");
  EXPECT_EQ(CommandTailOf(std::vector<std::string>{"bw", "43"}), "BW 43");
  EXPECT_EQ(CommandTailOf(std::vector<std::string>{}), "");
  EXPECT_EQ(CommandTailOf(std::vector<std::string>{"im"}), "IM");
  EXPECT_EQ(CommandTailOf(std::vector<std::string>{"  ", "x"}), "X");
  // The characters @, [, ` and { are the direct neighbours of A, Z, a and z in ASCII, so a range
  // check that is off by one would change one of them.
  EXPECT_EQ(CommandTailOf(std::vector<std::string>{"a-z@[`{", "Mixed"}), "A-Z@[`{ MIXED");
  EXPECT_EQ(CommandTailOf(std::vector<std::string>{"\x84t"}), "\x84T");  // only ASCII letters
  // The texts are arrays because argv holds pointers to writable characters, which a string
  // literal cannot supply. The first entry is the program's name and is not part of the tail.
  char prog[] = "cv3rc", a1[] = "43", a2[] = "im";
  char* argv[] = {prog, a1, a2, nullptr};
  EXPECT_EQ(CommandTailOf(3, argv), "43 IM");
  // With a count of 1 just the program's name is there. The array still holds "43" behind it, so
  // the count, not the closing null pointer, must end the reading.
  EXPECT_EQ(CommandTailOf(1, argv), "");
}

}  // namespace
}  // namespace cv3
