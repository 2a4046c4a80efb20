#include "toolkit/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>

namespace cv3 {

namespace {

// Significant digits that hold the exact decimal expansion of any double
// (the longest, of a subnormal, has 767); past them to_chars writes zeros.
// A float widened to double is exact, and needs at most 112.
constexpr int kExactDoubleDigits = 770;
constexpr int kExactFloatDigits = 120;

// The number text of a real with `precision` significant digits (the console
// contract's number text rules). `value` is the exact binary value.
std::string RealText(double value, int precision, int exact_digits, char exponent_letter) {
  // The suite never makes NaN or an infinity (the PC stopped with "Overflow"
  // first); these texts only keep a stray one from crashing anything.
  if (std::isnan(value)) return " NaN";
  if (std::isinf(value)) return value < 0 ? "-Inf" : " Inf";
  if (value == 0) return " 0";  // -0.0 too: the PC had no negative zero

  std::string text(1, value < 0 ? '-' : ' ');

  // The exact decimal expansion, d.ddd...e±x: with this many digits to_chars
  // has nothing left to round (it pads with zeros), so the rounding below
  // sees the true digits of the binary value, never an already rounded
  // shortest form (no double rounding, and ties really are half up).
  char buf[kExactDoubleDigits + 16];
  const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(value),
                                 std::chars_format::scientific, exact_digits);
  const std::string_view exact(buf, static_cast<std::size_t>(res.ptr - buf));
  const std::size_t e_pos = exact.find('e');
  std::string digits;
  digits.reserve(static_cast<std::size_t>(precision) + 1);
  for (std::size_t i = 0; i < e_pos && digits.size() <= static_cast<std::size_t>(precision); ++i) {
    if (exact[i] != '.') digits.push_back(exact[i]);
  }
  int exp10 = std::atoi(std::string(exact.substr(e_pos + 1)).c_str());  // of the first digit

  // Round half up on the first dropped digit, the carry running left.
  if (digits.size() > static_cast<std::size_t>(precision)) {
    const bool up = digits[static_cast<std::size_t>(precision)] >= '5';
    digits.resize(static_cast<std::size_t>(precision));
    if (up) {
      std::size_t i = digits.size();
      while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
      if (i == 0) {
        digits.insert(digits.begin(), '1');
        digits.pop_back();
        ++exp10;
      } else {
        ++digits[i - 1];
      }
    }
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // value = D x 10^m with D the n digits left.
  const int n = static_cast<int>(digits.size());
  const int m = exp10 - (n - 1);
  const int point = n + m;  // digits before the decimal point
  if (std::abs(m) <= precision && point <= precision) {
    if (point >= 1) {
      for (int i = 0; i < point; ++i) {
        text.push_back(i < n ? digits[static_cast<std::size_t>(i)] : '0');
      }
      if (point < n) {
        text.push_back('.');
        text.append(digits, static_cast<std::size_t>(point));
      }
    } else {
      text.push_back('.');
      text.append(static_cast<std::size_t>(-point), '0');
      text.append(digits);
    }
    return text;
  }
  text.push_back(digits[0]);
  if (n > 1) {
    text.push_back('.');
    text.append(digits, 1);
  }
  text.push_back(exponent_letter);
  text.push_back(exp10 < 0 ? '-' : '+');
  const std::string e = std::to_string(std::abs(exp10));
  if (e.size() < 2) text.push_back('0');
  text.append(e);
  return text;
}

template <typename Int>
std::string IntegerText(Int value) {
  std::string text = std::to_string(value);
  if (value >= 0) text.insert(text.begin(), ' ');
  return text;
}

// ---------------------------------------------------------------------------
// Number syntax shared by the line input and ValueOf: optional sign, digits,
// optional "." and fraction (at least one digit in all), optional exponent
// "E" or "D" (either case), optional sign, digits.

struct ScannedNumber {
  bool found = false;   // at least one mantissa digit
  std::size_t end = 0;  // just behind the number
  bool negative = false;
  std::string mantissa;    // digits with at most one "."
  long long exponent = 0;  // saturated, far beyond any real's range
};

ScannedNumber ScanNumber(std::string_view s, std::size_t pos) {
  ScannedNumber r;
  if (pos < s.size() && (s[pos] == '+' || s[pos] == '-')) {
    r.negative = s[pos] == '-';
    ++pos;
  }
  bool digit_seen = false;
  while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
    r.mantissa.push_back(s[pos++]);
    digit_seen = true;
  }
  if (pos < s.size() && s[pos] == '.') {
    r.mantissa.push_back(s[pos++]);
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      r.mantissa.push_back(s[pos++]);
      digit_seen = true;
    }
  }
  if (!digit_seen) return ScannedNumber{};
  r.found = true;
  r.end = pos;
  if (pos < s.size() && (s[pos] == 'E' || s[pos] == 'e' || s[pos] == 'D' || s[pos] == 'd')) {
    std::size_t p = pos + 1;
    bool exp_negative = false;
    if (p < s.size() && (s[p] == '+' || s[p] == '-')) exp_negative = s[p++] == '-';
    if (p < s.size() && s[p] >= '0' && s[p] <= '9') {
      long long e = 0;
      while (p < s.size() && s[p] >= '0' && s[p] <= '9') {
        if (e < 1'000'000'000) e = e * 10 + (s[p] - '0');
        ++p;
      }
      r.exponent = exp_negative ? -e : e;
      r.end = p;
    }
    // A letter without exponent digits is not part of the number.
  }
  return r;
}

enum class Convert { kOk, kOverflow };

// The value of a scanned number, correctly rounded to T (float or double) in
// one step. Overflow gives an infinity and kOverflow; underflow gives zero.
template <typename T>
Convert ToReal(const ScannedNumber& n, T& out) {
  // The power of ten of the first significant digit, to tell overflow from
  // underflow and to keep absurd exponents away from the converter.
  long long lead = 0;
  bool nonzero = false;
  const std::size_t point = n.mantissa.find('.');
  const long long int_digits =
      static_cast<long long>(point == std::string::npos ? n.mantissa.size() : point);
  long long index = 0;  // digits seen so far
  for (char c : n.mantissa) {
    if (c == '.') continue;
    if (c != '0') {
      nonzero = true;
      lead = int_digits - 1 - index;
      break;
    }
    ++index;
  }
  const T zero = n.negative ? -T(0) : T(0);
  const T inf =
      n.negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
  if (!nonzero) {
    out = zero;
    return Convert::kOk;
  }
  const long long order = lead + n.exponent;
  if (order > 400) {
    out = inf;
    return Convert::kOverflow;
  }
  if (order < -400) {
    out = zero;
    return Convert::kOk;
  }
  std::string text = n.negative ? "-" : "";
  text += n.mantissa;
  text += 'e';
  text += std::to_string(n.exponent);
  T value{};
  const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
  if (res.ec == std::errc::result_out_of_range) {
    // from_chars leaves the value alone; the order tells which way it went.
    out = order > 0 ? inf : zero;
    return order > 0 ? Convert::kOverflow : Convert::kOk;
  }
  out = value;
  return Convert::kOk;
}

// Round half to even, as the PC's conversion of a real to an integer did
// (CINT and INPUT into an integer variable): 2.5 gives 2, 3.5 gives 4.
double RoundHalfEven(double x) {
  const double r = std::round(x);  // half away from zero
  if (std::fabs(x - std::trunc(x)) == 0.5 && std::fmod(r, 2.0) != 0) {
    return r - std::copysign(1.0, x);
  }
  return r;
}

bool IsLeadingSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

std::string IntegerDigits(double whole) {
  if (whole == 0) return "0";  // also for -0.4, rounded to -0
  if (std::isnan(whole)) return "NaN";
  if (std::isinf(whole)) return whole < 0 ? "-Inf" : "Inf";
  char buf[400];
  const auto res = std::to_chars(buf, buf + sizeof buf, whole, std::chars_format::fixed, 0);
  return std::string(buf, res.ptr);
}

void AppendField(std::string& out, std::string_view value, std::size_t width) {
  // A value wider than its field is written whole behind a "%", as the PC's
  // PRINT USING did, so a wrong figure is never silently cut.
  if (value.size() > width) {
    out.push_back('%');
  } else {
    out.append(width - value.size(), ' ');
  }
  out.append(value);
}

}  // namespace

std::string NumberText(std::int16_t value) { return IntegerText(static_cast<int>(value)); }
std::string NumberText(std::int32_t value) { return IntegerText(value); }
std::string NumberText(float value) {
  return RealText(static_cast<double>(value), 7, kExactFloatDigits, 'E');
}
std::string NumberText(double value) { return RealText(value, 16, kExactDoubleDigits, 'D'); }

std::string NumberTextSingle(double value) {
  // Values from FLT_MAX plus half an ulp (2^128 - 2^103) on round to
  // infinity (the tie goes to the even side, which is infinity); handled
  // here so the conversion never leaves the float range.
  constexpr double kFloatOverflow = 340282356779733661637539395458142568448.0;
  if (std::fabs(value) >= kFloatOverflow) {
    return NumberText(value < 0 ? -std::numeric_limits<float>::infinity()
                                : std::numeric_limits<float>::infinity());
  }
  return NumberText(static_cast<float>(value));
}

// Templates: a run of "#" is a numeric field of the run's width (the suite
// uses "##"): the value rounded to a whole number, half away from zero, right
// aligned; a wider value is written whole behind a "%". "&" is a whole text
// value. Every other character is literal. Values are taken left to right.
// As the PC's PRINT USING did: when the values run out, the output stops in
// front of the first field without one; when values are left at the end of
// the template, it is used again from its start.
// Not used by the suite, and chosen so no value is lost: a number for "&" is
// written as its NumberText (double precision), a text for a "#" field is
// written right-aligned in the field.
std::string FormatTemplate(std::string_view tmpl, std::span<const FormatValue> values) {
  std::string out;
  const bool has_field = tmpl.find_first_of("#&") != std::string_view::npos;
  std::size_t next = 0;
  for (;;) {
    for (std::size_t i = 0; i < tmpl.size();) {
      const char c = tmpl[i];
      if (c != '#' && c != '&') {
        out.push_back(c);
        ++i;
        continue;
      }
      if (next == values.size()) return out;
      const FormatValue& v = values[next++];
      if (c == '&') {
        out += v.is_text ? v.text : NumberText(v.number);
        ++i;
        continue;
      }
      std::size_t width = 0;
      while (i < tmpl.size() && tmpl[i] == '#') {
        ++width;
        ++i;
      }
      AppendField(out, v.is_text ? v.text : IntegerDigits(std::round(v.number)), width);
    }
    if (!has_field || next == values.size()) return out;
  }
}

std::string FormatTemplate(std::string_view tmpl, std::initializer_list<FormatValue> values) {
  return FormatTemplate(tmpl, std::span<const FormatValue>(values.begin(), values.size()));
}

// Line input: the typed line to one item of the asked type, with these choices:
// - Leading blanks, tabs and line feeds are skipped; trailing blanks (only
//   blanks) are removed.
// - Text: a leading double quote takes everything up to the next quote,
//   blanks kept; after the closing quote only blanks may follow. A quote that
//   is never closed takes the rest of the line. Otherwise the value runs to
//   the end of the line. Any comma outside quotes starts a second item, so
//   "a,b" and also "a," are refused, as "3," is for a number.
// - Numbers: the syntax of ScanNumber; blanks inside a number ("1 2", "- 5")
//   are refused (the PC ignored them; the suite never needs that). An empty
//   line gives 0. Anything but blanks behind the number is refused ("12abc",
//   "1,5", "3,", "5%", "&H10": no type suffixes or &H/&O forms).
// - 16- and 32-bit integers: the number is read as a double (as the PC read
//   it), rounded half to even (2.5 gives 2, 3.5 gives 4, -2.5 gives -2), then
//   range checked, so 32767.4 is taken and 32767.5 refused.
// - Single precision: the decimal text is rounded to float in one step; a
//   value beyond the float range is refused, one too small for it gives 0.
InputItem ParseInputLine(std::string_view line, InputType type) {
  std::size_t pos = 0;
  while (pos < line.size() && IsLeadingSpace(line[pos])) ++pos;
  std::string_view rest = line.substr(pos);
  auto only_blanks = [](std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
  };

  InputItem item;
  if (type == InputType::kText) {
    if (!rest.empty() && rest[0] == '"') {
      const std::size_t close = rest.find('"', 1);
      if (close == std::string_view::npos) {
        item.text = std::string(rest.substr(1));
      } else {
        if (!only_blanks(rest.substr(close + 1))) return InputItem{};
        item.text = std::string(rest.substr(1, close - 1));
      }
    } else {
      if (rest.find(',') != std::string_view::npos) return InputItem{};
      const std::size_t last = rest.find_last_not_of(' ');
      item.text =
          last == std::string_view::npos ? std::string() : std::string(rest.substr(0, last + 1));
    }
    item.ok = true;
    return item;
  }

  if (only_blanks(rest)) {
    item.ok = true;  // an empty line gives 0
    return item;
  }
  const ScannedNumber n = ScanNumber(rest, 0);
  if (!n.found || !only_blanks(rest.substr(n.end))) return InputItem{};

  if (type == InputType::kSingle) {
    float f = 0;
    if (ToReal(n, f) != Convert::kOk) return InputItem{};
    item.number = static_cast<double>(f);
    item.ok = true;
    return item;
  }
  double d = 0;
  if (ToReal(n, d) != Convert::kOk) return InputItem{};
  const double r = RoundHalfEven(d);
  const double lo = type == InputType::kInt16 ? -32768.0 : -2147483648.0;
  const double hi = type == InputType::kInt16 ? 32767.0 : 2147483647.0;
  if (!(r >= lo && r <= hi)) return InputItem{};
  item.number = r == 0 ? 0.0 : r;  // no negative zero from "-0" or "-0.4"
  item.ok = true;
  return item;
}

// Leading blanks, tabs and line feeds are skipped; trailing text is ignored.
// A value beyond the double range gives an infinity of its sign (the PC
// stopped with "Overflow"; a caller that cares checks std::isinf), one too
// small for it gives 0.
double ValueOf(std::string_view text) {
  std::size_t pos = 0;
  while (pos < text.size() && IsLeadingSpace(text[pos])) ++pos;
  const ScannedNumber n = ScanNumber(text, pos);
  if (!n.found) return 0;
  double d = 0;
  ToReal(n, d);
  return d;
}

std::string HexText(std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  std::string text;
  do {
    text.insert(text.begin(), "0123456789ABCDEF"[u & 15]);
    u >>= 4;
  } while (u != 0);
  return text;
}

std::string OctalText(std::int32_t value) {
  auto u = static_cast<std::uint32_t>(value);
  std::string text;
  do {
    text.insert(text.begin(), static_cast<char>('0' + (u & 7)));
    u >>= 3;
  } while (u != 0);
  return text;
}

std::string CommandTailOf(const std::vector<std::string>& args) {
  std::string tail;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (i > 0) tail.push_back(' ');
    tail += args[i];
  }
  const std::size_t first = tail.find_first_not_of(' ');
  tail.erase(0, first == std::string::npos ? tail.size() : first);
  // Only the ASCII letters: the PC's COMMAND$ left code page 437 letters alone.
  for (char& c : tail) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return tail;
}

std::string CommandTailOf(int argc, char** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.emplace_back(argv[i] ? argv[i] : "");
  return CommandTailOf(args);
}

}  // namespace cv3
