// A paste into the utilities' entry field: typed whole, as the same keys
// typed one by one would be, with one refusal tone at most.
#include <gtest/gtest.h>

#include <string>

#include "services/util_edit.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

struct Edited {
  std::string text;
  std::size_t tones = 0;
  std::string shown;
};

Edited Edit(Script script, int width) {
  Edited e;
  const HeadlessResult r = RunHeadless(std::move(script), [&](Machine& m) {
    int column = 5;
    EditLine(m, 10, column, width, 14, 1, "Value:", e.text);
  });
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit);
  e.tones = r.tones.size();
  e.shown = r.Text(10, 13, width);
  return e;
}

TEST(EditPaste, APasteIsTypedWholeAsItsKeysWouldBe) {
  struct Case {
    const char* name;
    std::string paste;
    std::string keys;  // the same line typed
    int width;
  };
  const Case cases[] = {
      {"fits", "12.5", "12.5", 8},
      {"a copied line's end is dropped", "12.5\r\n", "12.5", 8},
      {"longer than the field", "123456789012", "123456789012", 8},
  };
  // The tones of one refusal: one key past a full field.
  const std::size_t one_refusal = Edit(Script().Type("123456789").Enter(), 8).tones;
  ASSERT_GT(one_refusal, 0u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Edited pasted = Edit(Script().Paste(c.paste).Enter(), c.width);
    const Edited typed = Edit(Script().Type(c.keys).Enter(), c.width);
    EXPECT_EQ(pasted.text, typed.text);
    EXPECT_EQ(pasted.shown, typed.shown);
    EXPECT_EQ(pasted.tones, typed.tones > 0 ? one_refusal : 0u);
  }
}

}  // namespace
}  // namespace cv3
