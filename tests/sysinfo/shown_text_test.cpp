// Outside text on the system information screens (a typed key, a disk label,
// an environment value) is shown as its glyphs: a form feed, a vertical tab
// or a bell in it never clears, moves or sounds anything.
#include <gtest/gtest.h>

#include <string>

#include "sysinfo/drvfree.h"
#include "sysinfo/getdosvr.h"
#include "sysinfo/sysinfo.h"
#include "sysinfo_fixture.h"

namespace cv3 {
namespace {

// The first of these acted as the console's controls before.
const std::string kControls = "\x0c\x0b\x07\x0d\x0a\x1e";

TEST(ShownText, ControlKeysAtTheDriveLetterPromptLeaveTheBannerAndTheBar) {
  for (const char key : kControls) {
    SCOPED_TRACE(static_cast<int>(key));
    Machine* machine = nullptr;
    Screen held;
    bool captured = false;
    HeadlessOptions o;
    o.setup = [&](Machine& m) {
      machine = &m;
      m.environment = {"PATH=/bin"};
    };
    // The program's Drive screen and the key; the screen at the message's
    // wait, and once the message is gone the bar and the banner.
    o.more_input = [&](Script&) {
      if (!captured) held = machine->pc.screen;
      captured = true;
      return false;
    };
    const HeadlessResult r = RunHeadless(
        Script().AltPrefixed('d').Key(static_cast<std::uint8_t>(key)), RunSystemInformation, o);
    const std::string message =
        std::string("Drive ") + key + ": is not available. Please try another drive.";
    const int length = static_cast<int>(message.size());
    EXPECT_EQ(held.Text(4, (80 - length) / 2 + 1, length), message);
    EXPECT_EQ(held.At(3, 12).ch, 213);  // the message's window stands
    EXPECT_TRUE(r.tones.empty());
    EXPECT_EQ(r.Text(25, 1, 11), "Corvane III");
    EXPECT_EQ(r.Text(1, 3, 5), "Drive");
  }
}

TEST(ShownText, ALabelWithControlsIsShownOnTheDriveScreen) {
  TempFolder dir("cv3-shown");
  const std::string label =
      "A\x0c"
      "B\x0b"
      "C\x07";
  dir.Write("drives.cfg", "C: dir " + dir.path().native() + " label=" + label + "\n");
  const HeadlessResult r =
      RunScreen(DriveScreen, Script().Key('c'), BiosFacts{}, dir.Path("drives.cfg"));
  ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
  EXPECT_TRUE(LineReads(r, 8, "Volume label for C: drive ............. " + label));
  EXPECT_TRUE(LineReads(r, 6, "Drive C: is a ......................... Hard Drive"));
  EXPECT_EQ(r.Text(10, 31, 20), "C: DRIVE INFORMATION");
  EXPECT_TRUE(r.tones.empty());
}

TEST(ShownText, EnvironmentValuesWithControlsAreListedAsTheyStand) {
  HeadlessOptions o;
  o.setup = [](Machine& m) { m.environment = {"FIRST=1", "ODD=a" + kControls + "b", "LAST=2"}; };
  const HeadlessResult r = RunHeadless(Script(), EnvironmentScreen, o);
  EXPECT_EQ(r.Text(1, 1, 7), "FIRST=1");
  EXPECT_EQ(r.Text(2, 1, 6 + static_cast<int>(kControls.size())), "ODD=a" + kControls + "b");
  EXPECT_EQ(r.Text(3, 1, 6), "LAST=2");
  EXPECT_EQ(r.Text(20, 27, 28), "System Enviornment Variables");
  EXPECT_TRUE(r.tones.empty());
}

}  // namespace
}  // namespace cv3
