/*
 * Checks date arithmetic, a clock set and moved by hand, the mouse driver's service calls and the
 * printer port. The mouse takes terminal reports through Accept and answers through Service, whose
 * four arguments carry both the request and the reply, so a test sets them again before a call
 * that needs other values. The file printer writes into a temporary folder and is checked by
 * reading the file back.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/pc/clock.h"
#include "platform/pc/printer.h"
#include "platform/terminal/mouse.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

TEST(Clock, CivilDatesRoundTrip) {
  struct Case {
    int y, m, d;
    std::int64_t days;
  } cases[] = {{1970, 1, 1, 0},
               {2000, 2, 29, 11016},
               {1900, 1, 1, -25567},
               {1899, 1, 1, -25932},
               {2024, 1, 1, 19723}};
  for (const auto& c : cases) {
    EXPECT_EQ(DaysFromCivil(c.y, c.m, c.d), c.days) << c.y;
    int y, m, d;
    CivilFromDays(c.days, y, m, d);
    // Packs a date into one number, 2000-02-29 into 20000229, so a single comparison covers all
    // three fields.
    EXPECT_EQ(y * 10000 + m * 100 + d, c.y * 10000 + c.m * 100 + c.d);
  }
}

TEST(Clock, TicksAndSecondsOfTheVirtualClock) {
  VirtualClock c({1992, 1, 5, 0, 0, 1, 0});
  EXPECT_EQ(c.TicksSinceMidnight(), 18u);  // 18.2 a second
  EXPECT_EQ(c.MsToNextSecond(), 1000);
  c.Advance(250);
  EXPECT_EQ(c.MsToNextSecond(), 750);
  // The clock stands at 1250 ms, and adding 86400000 - 1251 gives 86399999, the last millisecond
  // of the day.
  c.Advance(86400 * 1000 - 1251);  // a millisecond before the next midnight
  EXPECT_EQ(c.Now().day, 5);
  // At exactly 18.2 a second this would be 1572479, so the rate used is slightly higher.
  EXPECT_EQ(c.TicksSinceMidnight(), 1573042u);
  c.Advance(1);
  EXPECT_EQ(c.Now().day, 6);
  EXPECT_EQ(c.TicksSinceMidnight(), 0u);
}

TEST(Clock, SettingThePcTimeMovesOnlyTheOffset) {
  VirtualClock c({2024, 3, 1, 12, 0, 0, 0});
  const auto host = c.HostLocalMs();
  c.SetLocal({1999, 12, 31, 23, 59, 58, 0});
  EXPECT_EQ(c.HostLocalMs(), host);
  c.Advance(2000);
  const DateTime t = c.Now();
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.second, 0);
}

TEST(Mouse, DriverServicesFromReports) {
  Mouse mouse;
  std::int16_t a = 0, b = 0, c = 0, d = 0;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(a, -1);
  EXPECT_EQ(b, 2);
  mouse.Accept(MouseEvent(MouseAction::kPress, 10, 3, 0));
  mouse.Accept(MouseEvent(MouseAction::kPress, 10, 3, 2));
  // Service 3 returns the button mask and the position in pixels, eight to a cell from zero:
  // column 10 gives (10 - 1) * 8 = 72, row 3 gives 16.
  a = 3;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(b, 3);  // both buttons
  EXPECT_EQ(c, 72);
  EXPECT_EQ(d, 16);
  mouse.Accept(MouseEvent(MouseAction::kMotion, 12, 4, 0));
  mouse.Accept(MouseEvent(MouseAction::kRelease, 12, 4, 0));
  mouse.Accept(MouseEvent(MouseAction::kRelease, 12, 4, 2));
  a = 5, b = 0;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(b, 1);  // one left press, and the count is cleared
  a = 5, b = 0;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(b, 0);
  // Service 6 counts releases of the button in b, where the right one is 1, although reports
  // number it 2.
  a = 6, b = 1;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(b, 1);  // one right release
  EXPECT_EQ(c, 88);
  a = 1;
  mouse.Service(a, b, c, d);
  EXPECT_TRUE(mouse.visible());
  a = 2;
  mouse.Service(a, b, c, d);
  EXPECT_FALSE(mouse.visible());
}

TEST(Mouse, WithoutADriverRegistersComeBackUnchanged) {
  Mouse mouse;
  mouse.installed = false;
  mouse.Accept(MouseEvent(MouseAction::kPress, 1, 1, 0));
  // Distinct values, so that a write to any of the four would show.
  std::int16_t a = 3, b = 0, c = 7, d = 9;
  mouse.Service(a, b, c, d);
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 7);
  EXPECT_EQ(d, 9);
}

TEST(Printer, FilePortAppendsAndReportsReadiness) {
  const TempFolder folder("cv3prn");
  const std::filesystem::path& dir = folder.path();
  auto port = MakePrinter("", dir.string());
  EXPECT_EQ(port->Status(), kPrnReady);
  // Write returns the fault, if there is one, so false means success.
  EXPECT_FALSE(port->Write("one\r\n"));
  EXPECT_FALSE(port->Write("two\r\n"));
  std::ifstream in(dir / "printer.txt", std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_EQ(ss.str(), "one\r\ntwo\r\n");
  auto missing = MakePrinter("file:/nonexistent-dir-cv3/p.txt", dir.string());
  EXPECT_NE(missing->Status() & kPrnIoError, 0);
  EXPECT_EQ(*missing->Write("x"), "Device fault");
}

TEST(Printer, StatusBytesNameTheirFaults) {
  EXPECT_EQ(PrinterFault(kPrnSelected | kPrnOutOfPaper), "Out of paper");
  EXPECT_EQ(PrinterFault(kPrnTimeout), "Device timeout");
  EXPECT_EQ(PrinterFault(kPrnSelected | kPrnIoError), "Device fault");
  auto dev = MakePrinter("device:/nonexistent/lp0", "/tmp");
  EXPECT_EQ(dev->Status(), 0);  // no port: never ready
}

}  // namespace
}  // namespace cv3
