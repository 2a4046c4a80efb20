// File List in a folder whose host names hold control codes: the list, its
// frame, the bar and the banner stand, and the files open.
#include <gtest/gtest.h>

#include <fstream>

#include "launcher/launcher.h"
#include "platform/disks/dosdrives.h"
#include "suite_root.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

constexpr int kListTop = 4, kListText = 13;
// A form feed cleared the screen, a vertical tab sent the cursor to row 1
// and a bell rang, each time a line with such a name was drawn.
const char* const kOddNames[] = {
    "a\x0c"
    "b.txt",
    "c\x0b"
    "d.txt",
    "e\x07"
    "f.txt"};

HeadlessResult RunMenu(Script script, const TempSuiteRoot& root, HeadlessOptions o = {}) {
  o.root = root.path();
  return RunHeadless(std::move(script), RunLauncher, o);
}

Script FileList() { return Script().AltPrefixed('u').Key('f'); }

void ExpectBarAndBanner(const Screen& s) {
  EXPECT_EQ(s.Text(1, 1, 22), " Programs   Utilities ");
  EXPECT_EQ(s.Text(25, 1, 11), "Corvane III");
}

class ShownNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kOddNames)
      std::ofstream(root_.path() + "/" + name, std::ios::binary) << "inside " << name[0] << "\r\n";
  }
  TempSuiteRoot root_;
};

TEST_F(ShownNamesTest, TheListStandsWithItsFrameBarAndBanner) {
  // [ Close ], the three odd names, corv310 and cv3.cfg: six lines.
  for (Script keys : {FileList().Enter(), FileList().Enter().Down().Down().Down().Down().Up(),
                      FileList().Enter().Extended(scan::kPgDn)}) {
    const HeadlessResult r = RunMenu(keys, root_);
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
    ExpectBarAndBanner(r.screen);
    EXPECT_EQ(r.Text(kListTop, 14, 10), "[FileName ");
    EXPECT_EQ(r.Char(kListTop + 7, kListText - 2), 200);  // the frame's bottom corner
    for (int line = 1; line <= 6; ++line)
      EXPECT_EQ(r.Char(kListTop + line, kListText + 56), 186) << line;  // the frame's side
    EXPECT_TRUE(r.tones.empty() || r.tones.size() == 3);                // PgDn's refusal only
  }
}

TEST_F(ShownNamesTest, EachOddNameOpensInTheViewer) {
  // The names sort before corv310 and cv3.cfg in neither order: find each
  // by what its file holds.
  int opened = 0;
  for (int line = 2; line <= 6; ++line) {
    Script keys = FileList().Enter();
    for (int i = 1; i < line; ++i) keys.Down();
    keys.Enter();
    const HeadlessResult r = RunMenu(keys, root_);
    ExpectBarAndBanner(r.screen);
    if (r.Text(3, 2, 7) == "inside ") ++opened;
  }
  EXPECT_EQ(opened, 3);
}

TEST_F(ShownNamesTest, TheMessageShowsAFolderNameAsItStands) {
  const std::string folder = root_.path() +
                             "/x\x0c"
                             "y";
  std::filesystem::create_directory(folder);
  Machine* machine = nullptr;
  Screen held;
  bool captured = false;
  HeadlessOptions o;
  o.setup = [&](Machine& m) {
    machine = &m;
    m.drives.ChangeDir("C:\\x\x0cy");
  };
  o.more_input = [&](Script&) {
    if (!captured) held = machine->pc.screen;
    captured = true;
    return false;
  };
  const HeadlessResult r = RunMenu(FileList().Esc().Type("*.zz").Enter(), root_, o);
  ASSERT_TRUE(captured);
  ExpectBarAndBanner(held);
  EXPECT_NE(held.RowText(13).find("No files match C:\\"), std::string::npos) << held.RowText(13);
  EXPECT_NE(held.RowText(13).find("*.zz"), std::string::npos) << held.RowText(13);
  EXPECT_TRUE(r.tones.empty());
}

}  // namespace
}  // namespace cv3
