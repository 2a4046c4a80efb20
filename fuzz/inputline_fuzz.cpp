// Fuzzes the line-input parser (InputValue's steps 3 and 4) for every type,
// the number text of every number it accepts, and ValueOf, checking the
// contract's invariants on the way.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "toolkit/numtext.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

// A number text starts with its sign position and holds no blank after it.
void CheckNumberText(const std::string& text) {
  Check(text.size() >= 2);
  Check(text[0] == ' ' || text[0] == '-');
  Check(text.find(' ', 1) == std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  for (cv3::InputType type : {cv3::InputType::kInt16, cv3::InputType::kInt32,
                              cv3::InputType::kSingle, cv3::InputType::kText}) {
    const cv3::InputItem item = cv3::ParseInputLine(line, type);
    if (!item.ok) continue;
    switch (type) {
      case cv3::InputType::kInt16:
        Check(item.number >= -32768 && item.number <= 32767 &&
              item.number == std::trunc(item.number));
        CheckNumberText(cv3::NumberText(static_cast<std::int16_t>(item.number)));
        break;
      case cv3::InputType::kInt32:
        Check(item.number >= -2147483648.0 && item.number <= 2147483647.0 &&
              item.number == std::trunc(item.number));
        CheckNumberText(cv3::NumberText(static_cast<std::int32_t>(item.number)));
        break;
      case cv3::InputType::kSingle:
        Check(std::isfinite(item.number));
        Check(static_cast<double>(static_cast<float>(item.number)) == item.number);
        CheckNumberText(cv3::NumberText(static_cast<float>(item.number)));
        CheckNumberText(cv3::NumberText(item.number));
        break;
      case cv3::InputType::kText:
        Check(item.text.size() <= line.size());
        break;
    }
  }
  const double v = cv3::ValueOf(line);
  Check(!std::isnan(v));
  CheckNumberText(cv3::NumberText(v));
  CheckNumberText(cv3::NumberTextSingle(v));
  return 0;
}
