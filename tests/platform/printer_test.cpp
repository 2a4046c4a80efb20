#include "platform/pc/printer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace cv3 {
namespace {

// A folder of fake spooler commands put first on PATH for the test's life.
class FakeSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = ::testing::TempDir() + "/cv3-fake-lp-" + std::to_string(getpid());
    std::filesystem::create_directories(dir_);
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override {
    setenv("PATH", old_path_.c_str(), 1);
    std::filesystem::remove_all(dir_);
  }

  void Command(const std::string& name, const std::string& body) {
    const std::string file = dir_ + "/" + name;
    std::ofstream(file) << "#!/bin/sh\n" << body;
    chmod(file.c_str(), 0755);
  }
  std::string Read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  std::string dir_;
  std::string old_path_;
};

// A FIFO or a device in the printer file's place is a fault at once, never a
// write that waits for a reader.
TEST(FilePrinter, AFifoInPlaceOfTheFileIsADeviceFaultAndNeverBlocks) {
  const std::string dir = ::testing::TempDir() + "/cv3-prn-fifo-" + std::to_string(getpid());
  std::filesystem::create_directories(dir);
  const std::string fifo = dir + "/printer.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FilePrinter p(fifo);
  EXPECT_EQ(p.Write("2+3 = 5\r\n"), std::optional<std::string>("Device fault"));
  FilePrinter dev("/dev/null");
  EXPECT_EQ(dev.Write("x"), std::optional<std::string>("Device fault"));
  EXPECT_NE(dev.FaultDetail().find("not a regular file"), std::string::npos) << dev.FaultDetail();
  FilePrinter file(dir + "/out.txt");
  EXPECT_EQ(file.Write("ok\r\n"), std::nullopt);
  std::filesystem::remove_all(dir);
}

TEST_F(FakeSpooler, AJobGoesToLpWholeAsRawBytesWithItsDestination) {
  Command("lp", "cat > \"" + dir_ + "/job\"\necho \"$@\" > \"" + dir_ + "/args\"\n");
  LpPrinter port("office");
  EXPECT_FALSE(port.Write("2+3 = 5 \r\n"));
  EXPECT_FALSE(port.Write("\r\n"));
  port.Flush();
  EXPECT_EQ(Read("job"), "2+3 = 5 \r\n\r\n");
  EXPECT_EQ(Read("args"), "-s -o raw -d office\n");
  EXPECT_EQ(port.EndNote(), "");
  EXPECT_FALSE(port.Write("next\r\n"));
}

TEST_F(FakeSpooler, AJobLpRefusesIsTheNextPrintOutsFaultAndANoteAtTheEnd) {
  Command("lp", "cat >/dev/null\necho 'lp: The printer or class does not exist.' >&2\nexit 1\n");
  LpPrinter port("office\x1b[2J");
  EXPECT_FALSE(port.Write("2+3 = 5 \r\n"));
  port.Flush();
  // Named with the destination and lp's own words, escaped for the terminal.
  EXPECT_EQ(port.EndNote(),
            "a print job for office\\x1B[2J was lost: lp: The printer or class does not exist.");
  const auto fault = port.Write("2+3 = 5 \r\n");
  ASSERT_TRUE(fault);
  EXPECT_EQ(*fault, "Device fault");
  // Reported once; the note still tells why at the end.
  EXPECT_FALSE(port.Write("again\r\n"));
  EXPECT_NE(port.EndNote(), "");
}

TEST_F(FakeSpooler, ALpThatSaysNothingOrIsMissingIsStillANote) {
  Command("lp", "cat >/dev/null\nexit 3\n");
  LpPrinter silent("");
  silent.Write("x\r\n");
  silent.Flush();
  EXPECT_EQ(silent.EndNote(),
            "a print job for the default destination was lost: lp ended with "
            "status 3");

  setenv("PATH", dir_.c_str(), 1);  // no lp at all
  std::filesystem::remove(dir_ + "/lp");
  LpPrinter missing("office");
  missing.Write("x\r\n");
  missing.Flush();
  EXPECT_EQ(missing.EndNote(), "a print job for office was lost: lp could not be started");
}

TEST_F(FakeSpooler, AnEmptyJobStartsNoLp) {
  Command("lp", "touch \"" + dir_ + "/ran\"\nexit 1\n");
  LpPrinter port("office");
  port.Flush();
  EXPECT_FALSE(std::filesystem::exists(dir_ + "/ran"));
  EXPECT_EQ(port.EndNote(), "");
}

}  // namespace
}  // namespace cv3
