#include "services/util.h"

#include <array>
#include <cmath>
#include <optional>

#include "toolkit/numtext.h"

namespace cv3 {

// ---- Dates ----------------------------------------------------------------

namespace {

// The last n characters of text (all of it when shorter).
std::string Right(const std::string& text, std::size_t n) {
  return text.size() <= n ? text : text.substr(text.size() - n);
}

// The value of a text as a 16-bit variable holds it (rounded half to even);
// nothing when it does not fit, such as a year written "9E99".
std::optional<std::int16_t> Int16Of(std::string_view text) {
  const double v = std::nearbyint(ValueOf(text));
  if (!(v >= -32768 && v <= 32767)) return std::nullopt;
  return static_cast<std::int16_t>(v);
}

}  // namespace

void DateText(std::string_view date, std::string& result, std::int16_t style) {
  if (date.size() < 10) return;
  const auto month = Int16Of(date.substr(0, 2));
  const auto day = Int16Of(date.substr(3, 2));
  const auto year = Int16Of(date.substr(date.size() - 4));
  if (!month || *month < 1 || *month > 12 || !day || !year) return;
  // The day's digits are its number text without the sign position.
  std::string digits = NumberText(*day);
  if (!digits.empty() && digits.front() == ' ') digits.erase(0, 1);
  const std::string dd = Right("00" + digits, 2);
  const std::string yyyy5 = Right("     " + NumberText(*year), 5);
  const auto m = static_cast<std::size_t>(*month - 1);
  if (style == 1) {
    result = dd + " " + std::string(kShortMonths[m]) + yyyy5;
  } else {
    result = std::string(kLongMonths[m]) + " " + dd + yyyy5;
  }
}

}  // namespace cv3
