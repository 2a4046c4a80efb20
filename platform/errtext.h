// Text from outside (files, the environment, paths) on its way to standard
// error: no file may send escape sequences to the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace cv3 {

// Control bytes, bytes above 126 and the backslash become \xNN; the result is
// cut at 200 characters of the original text, with "..." where it was cut.
std::string StderrText(std::string_view text);

}  // namespace cv3
