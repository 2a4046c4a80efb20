// The fault report's line on standard error carries text from outside (a
// file's line, a path) escaped, so no file can act on the user's terminal.
#include <gtest/gtest.h>

#include <string>

#include "toolkit/console.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

TEST(FaultLine, TheDetailIsEscapedAndCut) {
  struct Case {
    const char* name;
    std::string detail;
    std::string message;
  };
  const std::string megabyte_line(1 << 20, 'A');
  const Case cases[] = {
      {"a title-setting sequence", "c:\\\x1b]2;PWNED\x07",
       "Path not found: c:\\\\x1B]2;PWNED\\x07"},
      {"a megabyte line", megabyte_line, "Path not found: " + std::string(200, 'A') + "..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HeadlessResult r = RunHeadless(
        Script().Key('x'), [&](Machine& m) { m.console.Fault("Path not found", c.detail); });
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kFault);
    EXPECT_EQ(r.end.message, c.message);
  }
}

}  // namespace
}  // namespace cv3
