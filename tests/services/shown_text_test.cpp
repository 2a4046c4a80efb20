// Outside text in the shared windows (a list's lines, the text of an entry
// field) is shown as its glyphs: no control code in it acts on the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/util_edit.h"
#include "services/util_files.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

const std::string kControls = "\x0c\x0b\x07\x0d\x0a\x1e\x1f";

// The screen around the window must outlive it: a form feed would clear it.
void Surround(Machine& m) {
  m.console.SetColor(14, 1);
  m.console.ClearScreen();
  m.console.Locate(1, 1);
  m.console.PrintText("above");
  m.console.Locate(25, 1);
  m.console.PrintText("below");
}

TEST(ShownText, AListsLinesAreShownInEveryDrawing) {
  const std::vector<std::string> lines = {"a" + kControls, kControls + "b", "plain"};
  // The full drawing, the highlight moving over the lines, and PgDn's full
  // redraw with its refusal tone (three tones, and no bell among them).
  const struct {
    Script keys;
    std::size_t tones;
  } cases[] = {
      {Script(), 0}, {Script().Down().Down().Up(), 0}, {Script().Extended(scan::kPgDn), 3}};
  for (const auto& c : cases) {
    int visible = 10, chosen = 0;
    std::string marks;
    const HeadlessResult r = RunHeadless(c.keys, [&](Machine& m) {
      Surround(m);
      ChooseFromList(m, 3, 5, 14, 11, 1, 1, 3, visible, 10, lines, "[T]", chosen, marks);
    });
    EXPECT_EQ(r.Text(1, 1, 5), "above");
    EXPECT_EQ(r.Text(25, 1, 5), "below");
    EXPECT_EQ(r.Text(4, 7, 10), "a" + kControls + "  ");
    EXPECT_EQ(r.Text(5, 7, 10), kControls + "b  ");
    EXPECT_EQ(r.Char(3, 5), 201);
    EXPECT_EQ(r.Char(7, 20), 188);
    EXPECT_EQ(r.tones.size(), c.tones);
  }
}

TEST(ShownText, AnEntryFieldShowsTheTextHandedIn) {
  std::string text = "x" + kControls + "y";
  int column = 5;
  const HeadlessResult r = RunHeadless(Script().Extended(scan::kEnd).Key('z'), [&](Machine& m) {
    Surround(m);
    EditLine(m, 12, column, -20, 14, 1, "Files:", text);
  });
  EXPECT_EQ(r.Text(1, 1, 5), "above");
  EXPECT_EQ(r.Text(25, 1, 5), "below");
  EXPECT_EQ(r.Text(12, 5, 6), "Files:");
  EXPECT_EQ(r.Text(12, 13, 10), "x" + kControls + "yz");
  EXPECT_TRUE(r.tones.empty());
}

}  // namespace
}  // namespace cv3
