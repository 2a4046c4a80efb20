// Time of one Evaluate on a typical calculator line and on long sums, whose
// grouping wraps every operator around the whole text before it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "calc/eval.h"

namespace {

// Each step adds two characters to the first "1", so the text has odd length and stays within the
// limit: 10000 gives 9,999 characters, 5,000 ones joined by 4,999 plus signs. A limit below 3
// still gives "1".
std::string SumOfOnes(std::size_t length) {
  std::string text = "1";
  while (text.size() + 2 <= length) text += "+1";
  return text;
}

void EvaluateLine(benchmark::State& state, const std::string& line) {
  for (auto _ : state) {
    float value = 0.0f;
    std::int16_t code = 0;
    cv3::Evaluate(line, value, code);
    // Both results are otherwise unread; this keeps the compiler from dropping the work that
    // produces them.
    benchmark::DoNotOptimize(value);
    benchmark::DoNotOptimize(code);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(line.size()));
}

void BM_EvaluateTypical(benchmark::State& state) { EvaluateLine(state, "2*(3.5+4)-1/8^2"); }
void BM_EvaluateSum(benchmark::State& state) {
  EvaluateLine(state, SumOfOnes(static_cast<std::size_t>(state.range(0))));
}
// Depth 2 gives "-(-(2))"; the registered depth of 10000 gives 30,001 characters, three per level
// and the digit.
void BM_EvaluateNested(benchmark::State& state) {
  const auto depth = static_cast<std::size_t>(state.range(0));
  std::string line;
  for (std::size_t i = 0; i < depth; ++i) line += "-(";
  line += "2";
  line.append(depth, ')');
  EvaluateLine(state, line);
}

BENCHMARK(BM_EvaluateTypical);
BENCHMARK(BM_EvaluateSum)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EvaluateNested)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
