// Removes a set of characters from a text that keeps its length: what is left
// closes up to the front and blanks fill the end, so a print-out column stays
// as wide as before.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cv3 {

// Removes every occurrence of every character of set from text, keeping the
// order of the others; kept is how many remain. Then appends as many blanks
// as were removed. kept is 16-bit as the calculator keeps it, so it is only
// meaningful for texts of up to 32767 characters.
void StripChars(std::string& text, std::string_view set, std::int16_t& kept);

}  // namespace cv3
