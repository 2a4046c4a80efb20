// Where a print-out failed and why, for the fault report's line on standard
// error.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/pc/printer.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

// Each destination fails for a different path problem. The detail must repeat the setting with its
// prefix, then the system's own error text.
TEST(PrinterFaultDetail, NamesTheDestinationAndTheSystemsText) {
  const TempFolder folder("cv3-printer-dir");
  const std::string dir = folder.path().native();
  struct Case {
    std::string setting;
    std::string fault;
    std::string detail;
  };
  const Case cases[] = {
      {"file:" + dir, "Device fault", "printing to file:" + dir + ": Is a directory"},
      {"file:" + dir + "/no/such/printer.txt", "Device fault",
       "printing to file:" + dir + "/no/such/printer.txt: No such file or directory"},
      {"device:" + dir, "Device fault", "printing to device:" + dir + ": Is a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::unique_ptr<PrinterPort> port = MakePrinter(c.setting, "/nonexistent");
    const auto fault = port->Write("2+3 = 5\r\n");
    // Stops the test here, because the next line reads the value inside.
    ASSERT_TRUE(fault.has_value());
    EXPECT_EQ(*fault, c.fault);
    EXPECT_EQ(port->FaultDetail(), c.detail);
  }
}

// Write just collects the job, so the first one succeeds. Flush runs lp, and its refusal comes
// back as the fault of the following Write.
TEST(PrinterFaultDetail, ALpJobRefusedNamesTheDestinationAndLpsWords) {
  const TempFolder folder("cv3-detail-lp");
  const std::string dir = folder.path().native();
  {
    // The inner block closes the stream before lp is run, so the script is completely written and
    // no longer open for writing.
    std::ofstream lp(dir + "/lp");
    lp << "#!/bin/sh\ncat >/dev/null\necho 'lp: The printer or class does not exist.' >&2\n"
          "exit 1\n";
  }
  chmod((dir + "/lp").c_str(), 0755);
  const char* path = std::getenv("PATH");
  // Copied, since setenv may invalidate the pointer getenv returned.
  const std::string old_path = path ? path : "";
  // The folder goes first so that the fake lp is found; the old entries stay because the script
  // itself needs cat.
  setenv("PATH", (dir + ":" + old_path).c_str(), 1);
  for (const std::string dest : {"office", ""}) {
    SCOPED_TRACE(dest);
    LpPrinter port(dest);
    EXPECT_FALSE(port.Write("2+3 = 5 \r\n"));
    port.Flush();
    const auto fault = port.Write("2+3 = 5 \r\n");
    ASSERT_TRUE(fault);
    // Without a destination the colon after lp is left out too.
    EXPECT_EQ(port.FaultDetail(), std::string("printing to lp") + (dest.empty() ? "" : ":") + dest +
                                      ": lp: The printer or class does not exist.");
  }
  setenv("PATH", old_path.c_str(), 1);
}

}  // namespace
}  // namespace cv3
