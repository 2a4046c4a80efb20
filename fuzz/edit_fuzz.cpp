// The entry field's keys over any key sequence, from an empty field or a
// text handed in: the cursor stays on the text or just behind it, the text
// within the field (or the longer text handed in), and every outcome is what
// it says (a refused key changes nothing, a move leaves the text, a typed
// key writes one character). The same keys through EditLine on the headless
// machine end with the same text, shown in the field's cells.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz/check.h"
#include "services/util_edit.h"
#include "toolkit/headless_run.h"

namespace {

bool Same(const cv3::EditState& a, const cv3::EditState& b) {
  return a.width == b.width && a.text == b.text && a.position == b.position &&
         a.insert == b.insert && a.typed == b.typed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const bool handed_in = (data[1] & 1) != 0;
  // A text is handed in by a negative width, so its field is never 0 wide.
  const int width = data[0] % 72 + (handed_in ? 1 : 0);
  std::size_t pos = 2;
  cv3::EditState f;
  f.width = width;
  if (handed_in) {
    const std::size_t n = std::min<std::size_t>(data[1] >> 1, size - pos);
    for (std::size_t i = 0; i < n; ++i)
      f.text.push_back(static_cast<char>(32 + data[pos + i] % 95));
    pos += n;
    f.insert = false;
    f.typed = true;
  }
  const std::string start_text = f.text;
  const std::size_t limit = std::max<std::size_t>(static_cast<std::size_t>(width), f.text.size());

  // Keys: 0 and the next byte is an extended key; Enter only ends the run,
  // and Ctrl-C, which ends the program, is left out.
  std::vector<std::string> keys;
  for (; pos < size; ++pos) {
    if (data[pos] == 0 && pos + 1 < size) {
      keys.push_back(std::string{'\0', static_cast<char>(data[++pos])});
    } else if (data[pos] != 13 && data[pos] != 0 && data[pos] != 3) {
      keys.emplace_back(1, static_cast<char>(data[pos]));
    }
  }
  for (const std::string& key : keys) {
    const cv3::EditState before = f;
    const cv3::EditOutcome outcome = cv3::EditKey(f, key);
    FUZZ_CHECK(outcome != cv3::EditOutcome::kDone);
    FUZZ_CHECK(f.position >= 1 && f.position <= static_cast<int>(f.text.size()) + 1);
    FUZZ_CHECK(f.text.size() <= limit);
    switch (outcome) {
      case cv3::EditOutcome::kRefused:
        FUZZ_CHECK(Same(f, before));
        break;
      case cv3::EditOutcome::kMoved:
        FUZZ_CHECK(f.text == before.text);
        break;
      case cv3::EditOutcome::kTyped:
        FUZZ_CHECK(f.position == before.position + 1);
        FUZZ_CHECK(f.text[static_cast<std::size_t>(before.position - 1)] == key[0]);
        FUZZ_CHECK(f.text.size() == before.text.size() || f.text.size() == before.text.size() + 1);
        break;
      default:
        break;
    }
  }
  FUZZ_CHECK(cv3::EditKey(f, "\r") == cv3::EditOutcome::kDone);

  // The field on the screen for one input in four: the machine costs more
  // than all the keys.
  if (keys.size() > 200 || (data[1] & 6) != 0) return 0;
  cv3::Script script;
  for (const std::string& key : keys) {
    if (key.size() == 2) {
      script.Extended(static_cast<std::uint8_t>(key[1]));
    } else {
      script.Key(static_cast<std::uint8_t>(key[0]));
    }
  }
  script.Enter();
  std::string text = start_text;
  int column = 0;
  const cv3::HeadlessResult r = cv3::RunHeadless(script, [&](cv3::Machine& m) {
    cv3::EditLine(m, 12, column, handed_in ? -width : width, 14, 1, "Name", text);
  });
  FUZZ_CHECK(r.end.kind == cv3::RunEnd::Kind::kExit);
  FUZZ_CHECK(text == f.text);
  const int first = column + 6;
  const std::size_t room = static_cast<std::size_t>(std::max(0, 81 - first));
  if (first >= 1)
    FUZZ_CHECK(r.Text(12, first, static_cast<int>(std::min(text.size(), room))) ==
               text.substr(0, std::min(text.size(), room)));
  return 0;
}
