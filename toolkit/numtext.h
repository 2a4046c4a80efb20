// The pure text algorithms of the console: number texts,
// the PrintFormatted templates, the parsing of a line typed for InputValue,
// ValueOf, hexadecimal and octal digits and the command tail. No I/O here;
// the console builds its operations on these.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cv3 {

// Number text: a blank (zero and positive values) or "-" in the sign
// position, then the digits, no trailing blank. Reals are rounded half up on
// the exact binary value to 7 (single) or 16 (double) significant digits,
// then written in fixed or exponent notation ("E" single, "D" double).
std::string NumberText(std::int16_t value);
std::string NumberText(std::int32_t value);
std::string NumberText(float value);
std::string NumberText(double value);
// The number text of `value` rounded to single precision first (values
// beyond the float range become infinite, as the conversion would make them).
std::string NumberTextSingle(double value);

// One value for FormatTemplate: a number or a text.
struct FormatValue {
  // Implicit on purpose, so a call reads PrintFormatted("##& a.m.", {hour, rest}).
  FormatValue(std::integral auto v) : number(static_cast<double>(v)) {}
  FormatValue(std::floating_point auto v) : number(static_cast<double>(v)) {}
  FormatValue(std::string_view s) : is_text(true), text(s) {}
  FormatValue(const char* s) : is_text(true), text(s) {}
  FormatValue(const std::string& s) : is_text(true), text(s) {}

  bool is_text = false;
  double number = 0;
  std::string text;
};

// The text PrintFormatted writes for a template and its values:
// a run of "#" is a numeric field that wide ("##" in the suite), "&" a whole
// text value, every other character is literal. Details in numtext.cpp.
std::string FormatTemplate(std::string_view tmpl, std::span<const FormatValue> values);
std::string FormatTemplate(std::string_view tmpl, std::initializer_list<FormatValue> values);

// Line input (InputValue, steps 3 and 4).
enum class InputType { kInt16, kInt32, kSingle, kText };

struct InputItem {
  bool ok = false;    // false: the line is refused ("Redo from start")
  double number = 0;  // the numeric types: the value, already of the type
  std::string text;   // the text type
};

InputItem ParseInputLine(std::string_view line, InputType type);

// The number at the start of `text`; 0 when it does not start with one.
double ValueOf(std::string_view text);

// Upper-case digits of the 32-bit two's complement value, read as unsigned.
std::string HexText(std::int32_t value);
std::string OctalText(std::int32_t value);

// The command tail: the arguments (without the program name) joined by
// single blanks, leading blanks removed, a-z upper-cased.
std::string CommandTailOf(const std::vector<std::string>& args);
// The same from main's arguments; argv[0], the program, is not part of it.
std::string CommandTailOf(int argc, char** argv);

}  // namespace cv3
