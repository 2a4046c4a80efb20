/*
 * Makes outside text printable in one pass over its bytes; the cut comes before escaping, so the
 * output can grow to 803 characters.
 */
#include "platform/pc/errtext.h"

#include <cstdio>

namespace cv3 {

namespace {
constexpr std::size_t kMaxChars = 200;
}  // namespace

std::string StderrText(std::string_view text) {
  const bool cut = text.size() > kMaxChars;
  if (cut) text = text.substr(0, kMaxChars);
  std::string out;
  out.reserve(text.size());
  for (const char ch : text) {
    // Where char is signed, bytes from 128 up would otherwise be negative.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte > 126) {
      char buf[5];
      std::snprintf(buf, sizeof buf, "\\x%02X", byte);
      out += buf;
    } else {
      out += ch;
    }
  }
  if (cut) out += "...";
  return out;
}

}  // namespace cv3
