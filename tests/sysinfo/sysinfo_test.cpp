// The system information program's menu loop: which way of leaving the menu
// engine starts which screen, and what the loop leaves on the screen after.
#include "sysinfo/sysinfo.h"

#include <gtest/gtest.h>

#include <string>

#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

constexpr std::string_view kBar =
    "  Drive   Hardware   System   Enviornment                                 Exit  ";

HeadlessResult RunWith(Script script, std::vector<std::string> env = {"PATH=/bin"}) {
  HeadlessOptions o;
  o.setup = [env](Machine& m) { m.environment = env; };
  return RunHeadless(std::move(script), RunSystemInformation, o);
}

TEST(SystemInformation, StartsWithItsBarClockLineAndBanner) {
  const HeadlessResult r = RunWith(Script());
  EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
  EXPECT_EQ(r.Row(1), kBar);
  EXPECT_EQ(r.Attr(1, 3), 0x70);
  EXPECT_EQ(r.Attr(1, 3 + 0), 0x70);
  EXPECT_EQ(r.Text(2, 68, 13), "10:00:00 a.m.");
  EXPECT_EQ(r.Text(25, 1, 11), "Corvane III");
}

// Every screen shows its own first line; the loop must have started it.
struct Way {
  const char* name;
  Script script;
  const char* shows;  // a text on the screen while it waits for its key
  int row;
};

TEST(SystemInformation, EveryWayOutOfTheEngineOnATitleStartsItsScreen) {
  Way ways[] = {
      {"Alt and Enter on Drive", Script().AltDown().AltUp().Enter(),
       "Enter the default drive letter", 4},
      {"the hot letter D", Script().AltPrefixed('d'), "Enter the default drive letter", 4},
      {"a click on Drive", Script().Click(4, 1).Click(4, 1), "Enter the default drive letter", 4},
      {"Alt then Esc at once opens on Drive", Script().AltDown().AltUp().Esc(),
       "Enter the default drive letter", 4},
      {"Esc while Hardware is current", Script().AltDown().AltUp().Right().Esc(),
       "Parallel Ports Available", 7},
      {"the hot letter S", Script().AltPrefixed('s'), "Computer type", 5},
      {"the hot letter E", Script().AltPrefixed('e'), "System Enviornment Variables", 20},
  };
  for (Way& w : ways) {
    SCOPED_TRACE(w.name);
    const HeadlessResult r = RunWith(std::move(w.script));
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
    EXPECT_NE(r.Row(w.row).find(w.shows), std::string::npos) << r.Row(w.row);
  }
}

TEST(SystemInformation, NothingStartsFromTheExitTitleOrItsSeparator) {
  const Script scripts[] = {
      Script().AltPrefixed('x').Esc(),         // Esc with Exit current
      Script().AltPrefixed('x').Click(70, 4),  // a click on the separator
      Script().Click(30, 10),                  // a click below the bar
      Script().Press(4, 1, 0).Press(4, 1, 2),  // both buttons on the bar
  };
  for (const Script& s : scripts) {
    const HeadlessResult r = RunWith(s);
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd);
    EXPECT_EQ(r.Row(1), kBar);
    EXPECT_EQ(r.Text(4, 1, 80), std::string(80, ' '));
  }
}

TEST(SystemInformation, AfterAScreenTheBarIsBackAndTheNextAltOpensOnTheTitleLastUsed) {
  // The Hardware screen, a key to end it, then Alt and Enter again.
  const HeadlessResult r = RunWith(Script().AltPrefixed('h').Key(' ').AltDown().AltUp().Enter());
  EXPECT_NE(r.Row(7).find("Parallel Ports Available"), std::string::npos) << r.Row(7);
  const HeadlessResult back = RunWith(Script().AltPrefixed('h').Key(' '));
  EXPECT_EQ(back.Row(1), kBar);
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(back.Text(row, 1, 80), std::string(80, ' '));
  EXPECT_EQ(back.Attr(10, 40), 0x1E);
  EXPECT_EQ(back.Text(25, 1, 11), "Corvane III");
}

TEST(SystemInformation, AfterTheEnvironmentRowsOneToTwentyFourAreBlankAndTheBarRedrawn) {
  std::vector<std::string> env;
  for (int i = 1; i <= 30; ++i)
    env.push_back("VAR" + std::to_string(i) + "=" + std::string(70, 'x'));
  const HeadlessResult r = RunWith(Script().AltPrefixed('e').Key(' '), env);
  EXPECT_EQ(r.Row(1), kBar);
  for (int row = 3; row <= 24; ++row) EXPECT_EQ(r.Text(row, 1, 80), std::string(80, ' ')) << row;
  EXPECT_EQ(r.Text(25, 1, 11), "Corvane III");
}

TEST(SystemInformation, TheExitsEndToTheShellOrHandOverToTheMainMenu) {
  const HeadlessResult shell = RunWith(Script().AltPrefixed('x').Key('d'));
  EXPECT_EQ(shell.end.kind, RunEnd::Kind::kExit);
  EXPECT_EQ(shell.Attr(1, 1), 0x07);
  // No suite root here: the hand-over reads c:\cv3.cfg and reports it missing,
  // after clearing the screen to blue.
  const HeadlessResult main = RunWith(Script().AltPrefixed('x').Key('m'));
  EXPECT_EQ(main.end.kind, RunEnd::Kind::kFault);
  EXPECT_EQ(main.end.message, "Path not found: c:\\cv3.cfg");
}

}  // namespace
}  // namespace cv3
