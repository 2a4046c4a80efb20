// The viewer's line cutter on any bytes, fed in blocks of any sizes: it gives
// exactly the lines of a plain reading of the whole file (a line ends at
// CR LF, LF or a lone CR, Ctrl-Z ends the file, lines kept to their length
// bound, a line past the byte bound ends the reading), never more than the
// list holds. The page of those lines is then drawn and
// scrolled on the headless machine, every byte a glyph in the window.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "services/util_viewer.h"
#include "toolkit/headless_run.h"

namespace {

// The whole file read the plain way, one byte at a time: a line keeps
// `keep` bytes, and a line of more than `bound` bytes ends the reading with
// the next line (the last one when the list is full) left for the mark.
std::int16_t PlainRead(std::string_view text, cv3::LineList& lines, std::size_t keep,
                       std::size_t bound) {
  std::size_t pos = 0;
  const auto at_end = [&] { return pos == text.size() || text[pos] == '\x1A'; };
  if (at_end()) return 0;
  int count = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string line;
    std::size_t bytes = 0;
    bool too_long = false;
    while (!at_end()) {
      const char c = text[pos];
      if (c == '\n' || c == '\r') {
        ++pos;
        if (c == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
        break;
      }
      if (bytes == bound) {
        too_long = true;
        break;
      }
      ++pos;
      ++bytes;
      if (line.size() < keep) line.push_back(c);
    }
    lines[i] = line;
    count = static_cast<int>(i) + 1;
    if (too_long) {
      if (i + 1 < lines.size()) lines[static_cast<std::size_t>(count++)].clear();
      return static_cast<std::int16_t>(-count);
    }
    if (at_end()) break;
  }
  return static_cast<std::int16_t>(at_end() ? count : -count);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 3) return 0;
  const std::size_t capacity = data[0] % 24;
  std::uint32_t state = 0x9e3779b9u ^ data[1];
  // Small bounds, so short inputs reach them; 255 keeps the real ones.
  cv3::TextLineCut cut;
  if (data[2] != 255) {
    cut.keep = data[2] % 8;
    cut.bound = cut.keep + data[2] / 8 % 24;
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + 3, size - 3);

  cv3::LineList plain(capacity);
  const std::int16_t expected = PlainRead(text, plain, cut.keep, cut.bound);

  cv3::LineList lines(capacity, "stale");
  for (std::size_t pos = 0; pos < text.size();) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    const std::size_t n = std::min<std::size_t>(text.size() - pos, state % 9);
    if (!cv3::CutTextLines(cut, text.substr(pos, n), lines)) break;
    pos += n;
  }
  const std::int16_t count = cv3::CutLineCount(cut);
  FUZZ_CHECK(count == expected);
  const std::size_t shown = static_cast<std::size_t>(std::abs(count));
  FUZZ_CHECK(shown <= capacity);
  for (std::size_t i = 0; i < shown; ++i) {
    FUZZ_CHECK(lines[i] == plain[i]);
    FUZZ_CHECK(lines[i].find_first_of(std::string_view("\r\n\x1A", 3)) == std::string::npos);
  }
  if (shown == 0) return 0;

  // The window over the lines: Down, PgDn and End and back, then Esc. The
  // frame's corners stand where they were drawn, whatever the lines hold.
  cv3::Script keys;
  keys.Down().Extended(cv3::scan::kPgDn).Extended(cv3::scan::kEnd).Up().Extended(cv3::scan::kHome);
  keys.Esc();
  const int visible = 1 + data[1] % 8;
  const cv3::HeadlessResult r = cv3::RunHeadless(keys, [&](cv3::Machine& m) {
    cv3::ViewLines(m, 2, 1, 14, 14, 1, 5, static_cast<int>(shown), visible, 20, lines, "", 0);
  });
  FUZZ_CHECK(r.end.kind == cv3::RunEnd::Kind::kExit);
  const int rows = std::min<int>(visible, static_cast<int>(shown));
  FUZZ_CHECK(r.Char(2, 1) == 201 && r.Char(2 + rows + 1, 1) == 200 && r.Char(2, 24) == 187);
  return 0;
}
