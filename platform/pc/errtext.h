// Text from outside (files, the environment, paths) on its way to standard
// error: no file may send escape sequences to the user's terminal.
#pragma once

#include <string>
#include <string_view>

namespace cv3 {

// Control bytes and bytes above 126 become \xNN; the result is cut at 200
// characters of the original text, with "..." where it was cut. The backslash
// stays as it is: the suite's paths are DOS paths, and "c:\cv3.cfg" must read
// as the user typed it.
std::string StderrText(std::string_view text);

}  // namespace cv3
