// The drive table's label writer on any table text, read back by its reader:
// the drive's first line takes the label and keeps its kind, path and
// write protection; every other line stays byte for byte. Removing the
// label again leaves the drive without one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/check.h"
#include "platform/disks/drivetable.h"
#include "platform/pc/text.h"

namespace {

// The table's lines as the reader cuts them: at LF, one CR before it dropped.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    start = end + 1;
  }
  return out;
}

// The first line of each letter wins, as in the reader, which passes over a
// byte-order mark at the start.
std::map<char, cv3::TableLine> Drives(std::string_view text) {
  std::map<char, cv3::TableLine> drives;
  for (const std::string_view line : Lines(cv3::WithoutByteOrderMark(text))) {
    if (std::optional<cv3::TableLine> t = cv3::ParseTableLine(line))
      drives.try_emplace(t->letter, std::move(*t));
  }
  return drives;
}

bool Same(const cv3::TableLine& a, const cv3::TableLine& b, bool with_label) {
  return a.letter == b.letter && a.kind == b.kind && a.path == b.path &&
         a.read_only == b.read_only && (!with_label || a.label == b.label);
}

// The characters a DOS volume label may hold.
constexpr std::string_view kLabelChars = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 !#$%&'()-@^_`{}~";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A longer table only repeats its lines.
  if (size < 2) return 0;
  size = std::min<std::size_t>(size, 1024);
  const char letter = static_cast<char>((data[0] & 0x20 ? 'a' : 'A') + data[0] % 26);
  const std::size_t label_size = std::min<std::size_t>(data[1] % 12, size - 2);
  std::string label;
  for (std::size_t i = 0; i < label_size; ++i) {
    const std::uint8_t b = data[2 + i];
    label.push_back(b >= 0x80 ? static_cast<char>(b) : kLabelChars[b % kLabelChars.size()]);
  }
  const std::string_view text(reinterpret_cast<const char*>(data) + 2 + label_size,
                              size - 2 - label_size);

  const std::map<char, cv3::TableLine> before = Drives(text);
  const char upper = cv3::AsciiUpper(letter);
  const std::optional<std::string> written = cv3::TableWithLabel(text, letter, label);
  FUZZ_CHECK(written.has_value() == before.contains(upper));
  if (!written) return 0;

  // One line changed at most, and the line count stayed.
  const std::vector<std::string_view> old_lines = Lines(text), new_lines = Lines(*written);
  FUZZ_CHECK(old_lines.size() == new_lines.size());
  int changed = 0;
  for (std::size_t i = 0; i < old_lines.size(); ++i) changed += old_lines[i] != new_lines[i];
  FUZZ_CHECK(changed <= 1);

  const std::map<char, cv3::TableLine> after = Drives(*written);
  FUZZ_CHECK(after.size() == before.size());
  for (const auto& [l, line] : before) {
    const auto it = after.find(l);
    FUZZ_CHECK(it != after.end());
    FUZZ_CHECK(Same(line, it->second, l != upper));
  }
  FUZZ_CHECK(after.at(upper).label == label);

  const std::optional<std::string> removed = cv3::TableWithLabel(*written, letter, "");
  FUZZ_CHECK(removed.has_value());
  const std::map<char, cv3::TableLine> bare = Drives(*removed);
  FUZZ_CHECK(bare.size() == before.size());
  FUZZ_CHECK(bare.at(upper).label.empty() && Same(bare.at(upper), before.at(upper), false));
  return 0;
}
