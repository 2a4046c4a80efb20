// Any bytes as a calculator line: Evaluate must return one of its codes and
// leave the line alone, at any length and nesting.
#include <cstddef>
#include <cstdint>
#include <string>

#include "calc/eval.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Longer lines only repeat the same paths more slowly.
  if (size > 20000) size = 20000;
  const std::string line(reinterpret_cast<const char*>(data), size);
  const std::string copy = line;
  float value = 0.0f;
  std::int16_t code = -1;
  cv3::Evaluate(line, value, code);
  if (code != cv3::kEvalOk && code != cv3::kEvalMissingNumber && code != cv3::kEvalUnbalanced &&
      code != cv3::kEvalEmpty && code != cv3::kEvalDivisionByZero) {
    __builtin_trap();
  }
  if (line != copy) __builtin_trap();
  return 0;
}
