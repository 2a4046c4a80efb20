// Fuzzes the terminal input decoder: the first byte picks how the rest is cut
// into Feed calls. The events must not depend on the cuts, every event must be
// well formed, and Expire must leave nothing pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminal/keydecoder.h"

namespace {

void Check(bool ok) {
  if (!ok) std::abort();
}

bool Same(const cv3::InputEvent& a, const cv3::InputEvent& b) {
  return a.type == b.type && a.ch == b.ch && a.scan == b.scan && a.mods == b.mods &&
         a.esc_prefixed == b.esc_prefixed && a.repeat == b.repeat && a.action == b.action &&
         a.button == b.button && a.col == b.col && a.row == b.row && a.value == b.value &&
         a.setting == b.setting;
}

void CheckEvent(const cv3::InputEvent& e) {
  Check(e.mods <= (cv3::kModShift | cv3::kModAlt | cv3::kModCtrl));
  switch (e.type) {
    case cv3::EventType::kKey:
      Check(e.ch != 0 || e.scan != 0);
      Check(e.ch == 0 || e.scan == 0);
      break;
    case cv3::EventType::kMouse:
      Check(e.col >= 1 && e.row >= 1 && e.button <= 3);
      Check(e.action == cv3::MouseAction::kMotion || e.button <= 2);
      break;
    case cv3::EventType::kCursorReport:
      Check(e.row >= 1 && e.col >= 1);
      break;
    default:
      break;
  }
}

// Cut lengths 1..16 from a small xorshift generator.
std::size_t NextCut(std::uint32_t& state) {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return 1 + state % 16;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint32_t seed = 0x9e3779b9u ^ data[0];
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<cv3::InputEvent> whole;
  {
    cv3::KeyDecoder d;
    d.Feed(input, whole);
    d.Expire(whole);
    Check(!d.HasPending());
  }
  for (const cv3::InputEvent& e : whole) CheckEvent(e);

  std::vector<cv3::InputEvent> cut;
  {
    cv3::KeyDecoder d;
    std::uint32_t state = seed;
    for (std::size_t pos = 0; pos < input.size();) {
      const std::size_t n = NextCut(state);
      d.Feed(input.substr(pos, n), cut);
      pos += n;
    }
    d.Expire(cut);
    Check(!d.HasPending());
  }
  Check(cut.size() == whole.size());
  for (std::size_t k = 0; k < cut.size(); ++k) Check(Same(cut[k], whole[k]));

  // With the Esc delay running out between the pieces the events may differ,
  // but they stay well formed.
  {
    cv3::KeyDecoder d;
    std::vector<cv3::InputEvent> out;
    std::uint32_t state = seed;
    for (std::size_t pos = 0; pos < input.size();) {
      const std::size_t n = NextCut(state);
      d.Feed(input.substr(pos, n), out);
      d.Expire(out);
      Check(!d.HasPending());
      pos += n;
    }
    for (const cv3::InputEvent& e : out) CheckEvent(e);
  }
  return 0;
}
