#include "worldclock/descript.h"

#include <array>
#include <string>

#include "frame/startup.h"
#include "platform/pc/fixedtext.h"
#include "services/util_viewer.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "worldclock/time.h"

namespace cv3 {

namespace {

// By city number; a few names are shortened to fit the DOS 8.3 names.
constexpr std::array<FixedText<27>, kCityCount> kDescriptionFiles = {
    ":\\corv310\\help\\auckland.txt", ":\\corv310\\help\\berlin.txt",
    ":\\corv310\\help\\caracas.txt",  ":\\corv310\\help\\cairo.txt",
    ":\\corv310\\help\\chicago.txt",  ":\\corv310\\help\\denver.txt",
    ":\\corv310\\help\\hongkong.txt", ":\\corv310\\help\\honolulu.txt",
    ":\\corv310\\help\\safrica.txt",  ":\\corv310\\help\\london.txt",
    ":\\corv310\\help\\moscow.txt",   ":\\corv310\\help\\rio.txt",
    ":\\corv310\\help\\san.txt",      ":\\corv310\\help\\sydney.txt",
    ":\\corv310\\help\\tokyo.txt",    ":\\corv310\\help\\washdc.txt",
};

// The viewer's window: a double frame with shadow from row 2, column 1 to
// row 23, column 80, yellow on blue, 20 rows of 76 characters, no title,
// scrolled by the user.
constexpr int kCapacity = 500;
constexpr int kTop = 2, kLeft = 1, kVisible = 20, kWidth = 76;
constexpr int kForeground = 14, kBackground = 1, kFrameStyle = 5, kManual = 0;

}  // namespace

std::string_view DescriptionPathTail(int k) {
  return kDescriptionFiles[static_cast<std::size_t>(k - 1)];
}

void ShowCityDescription(Machine& m, int k) {
  if (k < 1 || k > kCityCount) return;
  MouseOff(m);
  m.console.ClearScreen();
  const std::string path = ReadInstallDrive(m) + std::string(DescriptionPathTail(k));
  std::int16_t count = 0;
  ViewTextFile(m, path, kCapacity, kTop, kLeft, kForeground, kForeground, kBackground, kFrameStyle,
               count, kVisible, kWidth, "", kManual);
  WipeWorkArea(m);
  MouseOn(m);
}

}  // namespace cv3
