/*
 * Runs the world clock on the headless machine and checks the city description viewer opened from
 * its menu. Each test builds a temporary suite root, puts help files in it, feeds a key script to
 * RunWith and inspects the screen left when the script runs out. Help files have to be written
 * before the run, because the program looks for them under that root. The tests follow the path
 * from menu item to file to viewer and back to the menu, including an empty file, a missing one
 * and a missing configuration file.
 */
#include "worldclock/descript.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../launcher/suite_root.h"
#include "toolkit/headless_run.h"
#include "worldclock/worldclock.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// A full attribute, yellow on blue, since the tests compare whole cells and not just the
// background.
constexpr std::uint8_t kBlue = 0x1E;

HeadlessResult RunWith(Script script, const TempSuiteRoot& root) {
  HeadlessOptions o;
  o.root = root.path();
  return RunHeadless(std::move(script), RunWorldClock, o);
}

// Binary mode keeps the "\r\n" line ends exactly as given. The stream is a temporary, so the file
// is closed and complete before the program runs.
void WriteHelp(const TempSuiteRoot& root, const std::string& name, const std::string& text) {
  std::ofstream(root.path() + "/corv310/help/" + name, std::ios::binary) << text;
}

// Brings a line into the form the viewer's row is read in: without its "\r" and padded or cut to
// 76 columns. A file that is empty or cannot be opened gives 76 blanks.
std::string FirstLine(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string line;
  std::getline(in, line);
  if (!line.empty() && line.back() == '\r') line.pop_back();
  line.resize(76, ' ');
  return line;
}

TEST(CityDescriptions, EachCityOpensItsOwnFile) {
  TempSuiteRoot root;
  struct Case {
    // The item's hot key, which need not be the city's first letter: r opens cairo.txt.
    std::uint8_t hot;
    const char* file;
  };
  const Case cases[] = {
      {'r', "cairo.txt"},    {'j', "safrica.txt"}, {'s', "san.txt"},      {'w', "washdc.txt"},
      {'a', "auckland.txt"}, {'e', "rio.txt"},     {'o', "honolulu.txt"}, {'h', "hongkong.txt"},
  };
  // All eight files exist before the first run, so a wrongly mapped item would show another city's
  // name and not merely fail to open.
  for (const Case& c : cases) WriteHelp(root, c.file, std::string("This is ") + c.file + "\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const HeadlessResult r = RunWith(Script().AltPrefixed('c').Key(c.hot), root);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
    const std::string text = std::string("This is ") + c.file;
    EXPECT_EQ(r.Text(3, 2, static_cast<int>(text.size())), text);
    EXPECT_EQ(r.Char(2, 1), 201);  // the viewer's frame
    // The frame's top is on row 2, the single text line on row 3 and the bottom on row 4.
    EXPECT_EQ(r.Char(4, 1), 200);  // shrunk to the one line
    // Rows 1 and 25 were cleared: no bar, no banner.
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(r.screen.At(1, col), (Cell{' ', kBlue})) << col;
      EXPECT_EQ(r.screen.At(25, col), (Cell{' ', kBlue})) << col;
    }
  }
}

TEST(CityDescriptions, TheInstalledFilesCoverEveryCity) {
  // The description files as they are installed, each reached from its item.
  TempSuiteRoot root;
  const fs::path help = fs::path(CV3_SOURCE_DIR) / "worldclock" / "help";
  for (const auto& entry : fs::directory_iterator(help)) {
    fs::copy_file(entry.path(),
                  fs::path(root.path()) / "corv310" / "help" / entry.path().filename());
  }
  for (int k = 1; k <= 16; ++k) {
    SCOPED_TRACE(k);
    const std::string tail(DescriptionPathTail(k));
    // Keeps what follows the last backslash. Without one, rfind gives npos, and adding 1 wraps to
    // 0, which keeps the whole text.
    const std::string name = tail.substr(tail.rfind('\\') + 1);
    ASSERT_TRUE(fs::exists(help / name)) << name;
    Script s = Script().AltPrefixed('c');
    // The menu opens on its first item, so item k takes k - 1 steps down: none for 1, fifteen for
    // 16.
    for (int i = 1; i < k; ++i) s.Down();
    s.Enter();
    const HeadlessResult r = RunWith(s, root);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
    EXPECT_EQ(r.Text(3, 2, 76), FirstLine(help / name));
    EXPECT_EQ(r.Char(2, 80), 187);
  }
}

TEST(CityDescriptions, EscBringsBackTheBarAndClockLineButNotTheBanner) {
  TempSuiteRoot root;
  std::string text;
  // Forty lines are more than the 25 row screen can hold, so this file fills the viewer where the
  // others shrink it.
  for (int i = 1; i <= 40; ++i) text += "Auckland line " + std::to_string(i) + "\r\n";
  WriteHelp(root, "auckland.txt", text);
  // Down once, then Esc.
  const HeadlessResult r =
      RunWith(Script().AltPrefixed('c').Key('a').Down().Esc().Wait(1000), root);
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(r.Text(1, 2, 4), "City");
  EXPECT_EQ(r.Text(1, 33, 6), "Select");
  EXPECT_EQ(r.Attr(1, 2), 112);
  EXPECT_EQ(r.Text(2, 1, 23), "Sunday, January 05 1992");
  // The last digit of the seconds is left out because the clock runs on during the scripted wait.
  EXPECT_EQ(r.Text(2, 68, 7), "10:00:0");
  EXPECT_EQ(r.Text(2, 76, 5), " a.m.");
  for (int row = 3; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(r.screen.At(row, col), (Cell{' ', kBlue})) << row << "," << col;
  }
  // The menu state survived: the next activation opens on City Descriptions.
  const HeadlessResult again =
      RunWith(Script().AltPrefixed('c').Key('a').Esc().F10().Enter(), root);
  EXPECT_EQ(again.Text(3, 3, 8), "Auckland");
  EXPECT_EQ(again.screen.At(25, 1), (Cell{' ', kBlue}));
}

TEST(CityDescriptions, AMissingOrEmptyFileBringsTheMenuBackAtOnce) {
  TempSuiteRoot root;
  WriteHelp(root, "berlin.txt", "");
  // Both must end with the program waiting at its menu again and not in a fault.
  for (std::uint8_t hot : {'b', 'm'}) {  // Berlin empty, Moscow missing
    SCOPED_TRACE(hot);
    const HeadlessResult r = RunWith(Script().AltPrefixed('c').Key(hot), root);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
    EXPECT_EQ(r.Text(1, 2, 4), "City");
    EXPECT_EQ(r.Text(2, 1, 23), "Sunday, January 05 1992");
    EXPECT_EQ(r.screen.At(3, 1), (Cell{' ', kBlue}));
    EXPECT_EQ(r.screen.At(25, 1), (Cell{' ', kBlue}));
  }
}

TEST(CityDescriptions, AMissingConfigurationFileIsTheFaultReport) {
  TempSuiteRoot root;
  // The description itself is present, so the missing configuration file is the only possible
  // cause of the fault.
  fs::remove(root.path() + "/cv3.cfg");
  WriteHelp(root, "tokyo.txt", "Tokyo\r\n");
  const HeadlessResult r = RunWith(Script().AltPrefixed('c').Key('t').Key(' '), root);
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kFault);
  // Compares just the 14 characters of "File not found", leaving the rest of the report open.
  EXPECT_EQ(r.end.message.substr(0, 14), "File not found");
}

}  // namespace
}  // namespace cv3
