// The calculator's expression evaluator: one line of text in, a
// single-precision value and an error code out. A grouping pass inserts
// parentheses for the operator precedence; the evaluation pass then knows no
// precedence and combines each operand with the whole rest of its group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cv3 {

// Codes of Evaluate. They are 16-bit integers because the calculator screens
// keep them as such and show a message per value.
inline constexpr std::int16_t kEvalOk = 0;
inline constexpr std::int16_t kEvalMissingNumber = 2;
inline constexpr std::int16_t kEvalUnbalanced = 4;
inline constexpr std::int16_t kEvalEmpty = 8;
inline constexpr std::int16_t kEvalDivisionByZero = 9;

// Fills code always. Writes value only when the evaluation pass ran (codes 0,
// 2 and 9); for codes 4 and 8 value keeps what it held. The value is
// meaningful for code 0 only.
//
// Results beyond the single range and powers without a real value are not
// checked: they come out as IEEE infinities and NaNs with code 0, where the
// PC's arithmetic would have stopped the program with an overflow. A number
// too large for a double (some 309 digits) reads as infinity.
//
// Every step is iterative and the grouping costs O(n log n), so lines of any
// length are safe.
void Evaluate(std::string_view expression, float& value, std::int16_t& code);

// The grouping pass on its own, for the working text after blanks are gone
// and "**" is "^".
void GroupByPrecedence(std::string& text);

// The evaluation pass on a grouped text: reads one expression from the front
// of text, removing what it reads; what follows the expression stays. code is
// only ever set, never cleared.
float EvalExpr(std::string_view& text, std::int16_t& code);

// Reads the number at the front of text (a run of digits and points), or sets
// code 2 and returns 0 when there is none.
float EvalNumber(std::string_view& text, std::int16_t& code);

// True when text is not empty and starts with a digit or ".".
bool StartsNumber(std::string_view text);

// True when text holds as many "(" as ")", in whatever order.
bool ParensBalanced(std::string_view text);

}  // namespace cv3
