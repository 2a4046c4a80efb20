// A paste reaches the line input whole, up to the line's cap, or nowhere
// (one beep) when no line input waits: never as keys in the 64-key buffer.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/console.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

std::string Ones(int count) {
  std::string s = "1";
  for (int i = 1; i < count; ++i) s += "+1";
  return s;
}

TEST(PasteInput, APasteGoesWholeIntoTheLineThatWaits) {
  struct Case {
    const char* name;
    std::string paste;
    std::string typed_after;
    std::string line;
    std::size_t beeps;
  };
  const std::string ones = Ones(100);  // 199 characters, three times the key buffer
  const Case cases[] = {
      {"longer than the key buffer", ones, "\r", ones, 0},
      {"keys typed after it edit it", "12+3", "\b4\r", "12+4", 0},
      {"a copied line's end is dropped, other line ends are blanks", "1\r\n2\t3\n", "\r", "1 2 3",
       0},
      {"control codes are not typed", std::string("a\x1b[Ab\x07"), "\r", "a[Ab", 0},
      {"cut at the line's cap with one beep", std::string(300, 'x'), "\r", std::string(255, 'x'),
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    InputResult got;
    const HeadlessResult r =
        RunHeadless(Script().Paste(c.paste).Type(c.typed_after), [&](Machine& m) {
          m.console.ClearScreen();
          m.console.Locate(1, 1);
          got = m.console.InputValue("", InputType::kText);
        });
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
    // The text type cuts at a comma and trims blanks; none of these has one.
    EXPECT_EQ(got.text, c.line);
    EXPECT_EQ(r.tones.size(), c.beeps);
    // Echoed as typed (the first row's worth of it).
    const std::string shown = c.line.substr(0, 80);
    EXPECT_EQ(r.Text(1, 1, static_cast<int>(shown.size())), shown);
  }
}

TEST(PasteInput, APasteWithNoLineInputWaitingIsRefusedWithOneBeep) {
  std::string keys_seen;
  const HeadlessResult r = RunHeadless(Script().Paste(Ones(50)).Key('k'), [&](Machine& m) {
    keys_seen = m.console.WaitKey();
    keys_seen += m.console.InKey();
  });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(keys_seen, "k");  // not one character of the paste became a key
  ASSERT_EQ(r.tones.size(), 1u);
  EXPECT_EQ(r.tones[0], Pc::kFullBufferBeep);
}

TEST(PasteInput, APasteRefusedBeforeTheLineInputIsNotTypedIntoItLater) {
  InputResult got;
  const HeadlessResult r = RunHeadless(Script().Paste("99").Type("7\r"), [&](Machine& m) {
    m.pc.WaitInput(-1, WaitKind::kInput);  // the paste comes while nothing reads a line
    got = m.console.InputValue("", InputType::kInt16);
  });
  EXPECT_EQ(got.number, 7);
  EXPECT_EQ(r.tones.size(), 1u);
}

}  // namespace
}  // namespace cv3
