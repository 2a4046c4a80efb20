#include "calc/stripchr.h"

#include <algorithm>
#include <array>

namespace cv3 {

void StripChars(std::string& text, std::string_view set, std::int16_t& kept) {
  const std::size_t length = text.size();
  // Removing the set's characters one occurrence at a time, in the set's
  // order, leaves the same text as removing them all in one pass.
  std::array<bool, 256> in_set{};
  for (const char c : set) in_set[static_cast<unsigned char>(c)] = true;
  text.erase(std::remove_if(text.begin(), text.end(),
                            [&](char c) { return in_set[static_cast<unsigned char>(c)]; }),
             text.end());
  kept = static_cast<std::int16_t>(text.size());
  text.append(length - text.size(), ' ');
}

}  // namespace cv3
