// Time of Keyboard::Accept, the step every key takes from the decoder to the
// key buffer: plain typing, an Esc-prefixed Alt letter handed to the menus
// (seen, flushed, let go), and a kitty Alt chord with its press and release.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/terminal/events.h"
#include "platform/terminal/keyboard.h"

namespace {

using cv3::EventType;
using cv3::InputEvent;
using cv3::Keyboard;

void BM_AcceptPlainKeys(benchmark::State& state) {
  Keyboard k;
  std::int64_t now = 0;
  std::uint8_t ch = 'a';
  for (auto _ : state) {
    benchmark::DoNotOptimize(k.Accept(cv3::KeyEvent(ch), ++now));
    benchmark::DoNotOptimize(k.Pop());
    ch = ch == 'z' ? 'a' : static_cast<std::uint8_t>(ch + 1);
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AcceptPrefixAltHandedToTheMenus(benchmark::State& state) {
  Keyboard k;
  std::int64_t now = 0;
  InputEvent alt_b = cv3::KeyEvent('b', 0, cv3::kModAlt);
  alt_b.esc_prefixed = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(k.Accept(alt_b, ++now));
    benchmark::DoNotOptimize(k.AltHeld(now));
    k.FlushKeys();
    k.ClearAltState();
    benchmark::DoNotOptimize(k.Pop());
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_AcceptKittyAltChord(benchmark::State& state) {
  Keyboard k;
  std::int64_t now = 0;
  const InputEvent press = cv3::EventOf(EventType::kAltPress);
  const InputEvent release = cv3::EventOf(EventType::kAltRelease);
  const InputEvent alt_x = cv3::KeyEvent('x', 0, cv3::kModAlt);
  for (auto _ : state) {
    benchmark::DoNotOptimize(k.Accept(press, ++now));
    benchmark::DoNotOptimize(k.AltHeld(now));
    benchmark::DoNotOptimize(k.Accept(alt_x, now));
    benchmark::DoNotOptimize(k.Accept(release, now));
    benchmark::DoNotOptimize(k.Pop());
  }
  state.SetItemsProcessed(3 * state.iterations());
}

BENCHMARK(BM_AcceptPlainKeys);
BENCHMARK(BM_AcceptPrefixAltHandedToTheMenus);
BENCHMARK(BM_AcceptKittyAltChord);

}  // namespace
