#include "platform/pc/printer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

// A folder of fake spooler commands put first on PATH for the test's life.
class FakeSpooler : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    old_path_ = path ? path : "";
    setenv("PATH", (dir_ + ":" + old_path_).c_str(), 1);
  }
  void TearDown() override { setenv("PATH", old_path_.c_str(), 1); }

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

  TempFolder folder_{"cv3-fake-lp"};
  const std::string dir_ = folder_.path().native();
  std::string old_path_;
};

// A FIFO or a device in the printer file's place is a fault at once, never a
// write that waits for a reader.
TEST(FilePrinter, AFifoInPlaceOfTheFileIsADeviceFaultAndNeverBlocks) {
  const TempFolder folder("cv3-prn-fifo");
  const std::string dir = folder.path().native();
  const std::string fifo = dir + "/printer.txt";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  FilePrinter p(fifo);
  EXPECT_EQ(p.Write("2+3 = 5\r\n"), std::optional<std::string>("Device fault"));
  FilePrinter dev("/dev/null");
  EXPECT_EQ(dev.Write("x"), std::optional<std::string>("Device fault"));
  EXPECT_NE(dev.FaultDetail().find("not a regular file"), std::string::npos) << dev.FaultDetail();
  FilePrinter file(dir + "/out.txt");
  EXPECT_EQ(file.Write("ok\r\n"), std::nullopt);
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A device: port is a character device or nothing: a file, a FIFO or a
// folder that took its place after the start is a fault, and untouched.
TEST(DevicePrinter, WritesOnlyToACharacterDevice) {
  const TempFolder folder("cv3-prn-dev");
  const std::string dir = folder.path().native();
  std::filesystem::create_directories(dir + "/folder");
  const std::string passwd = "root:x:0:0:root:/root:/bin/sh\n";
  std::ofstream(dir + "/passwd") << passwd;
  ASSERT_EQ(mkfifo((dir + "/fifo").c_str(), 0600), 0);
  for (const char* name : {"passwd", "fifo", "folder"}) {
    SCOPED_TRACE(name);
    const std::string path = dir + "/" + name;
    EXPECT_EQ(PrinterSettingFault("device:" + path), "not a character device");
    DevicePrinter port(path);
    EXPECT_EQ(port.Status(), 0);  // never ready
    EXPECT_EQ(port.Write("2+3 = 5\r\n"), std::optional<std::string>("Device fault"));
  }
  EXPECT_EQ(FileText(dir + "/passwd"), passwd);
  EXPECT_NE(DevicePrinter(dir + "/passwd").FaultDetail().find("device:"), std::string::npos);
  // An unplugged printer: accepted at the start, not ready, a fault to print.
  EXPECT_EQ(PrinterSettingFault("device:" + dir + "/lp0"), "");
  DevicePrinter unplugged(dir + "/lp0");
  EXPECT_EQ(unplugged.Status(), 0);
  EXPECT_TRUE(unplugged.Write("x\r\n"));
  EXPECT_FALSE(std::filesystem::exists(dir + "/lp0"));
  // A character device is written (/dev/null has no printer status).
  EXPECT_EQ(PrinterSettingFault("device:/dev/null"), "");
  EXPECT_EQ(DevicePrinter("/dev/null").Write("x\r\n"), std::nullopt);
}

TEST(PrinterSetting, FormsAndDestinationNames) {
  using Kind = PrinterSetting::Kind;
  struct Case {
    const char* setting;
    bool valid;
    Kind kind;
    const char* target;
  };
  const Case cases[] = {
      {"", true, Kind::kFile, "/root/printer.txt"},
      {"file:/tmp/p.txt", true, Kind::kFile, "/tmp/p.txt"},
      {"lp", true, Kind::kLp, ""},
      {"lp:office", true, Kind::kLp, "office"},
      {"lp:office/draft", true, Kind::kLp, "office/draft"},
      {"lp:Office_2.floor-3@host", true, Kind::kLp, "Office_2.floor-3@host"},
      {"device:/dev/lp0", true, Kind::kDevice, "/dev/lp0"},
      {"lp:", false, Kind::kLp, ""},
      {"lp:-d", false, Kind::kLp, ""},
      {"lp:--help", false, Kind::kLp, ""},
      {"lp:office lab", false, Kind::kLp, ""},
      {"lp:office#2", false, Kind::kLp, ""},
      {"lp:a/b/c", false, Kind::kLp, ""},
      {"lp:/draft", false, Kind::kLp, ""},
      {"lp:office/", false, Kind::kLp, ""},
      {"lp:\xc3\xa9", false, Kind::kLp, ""},
      {"lp:a\tb", false, Kind::kLp, ""},
      {"lpr", false, Kind::kLp, ""},
      {"file:", false, Kind::kFile, ""},
      {"device:", false, Kind::kDevice, ""},
      {"/dev/lp0", false, Kind::kDevice, ""},
      {"FILE:/tmp/p.txt", false, Kind::kFile, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    std::string why;
    const auto parsed = ParsePrinterSetting(c.setting, "/root", &why);
    ASSERT_EQ(parsed.has_value(), c.valid);
    EXPECT_EQ(MakePrinter(c.setting, "/root") != nullptr, c.valid);
    if (!c.valid) {
      EXPECT_FALSE(why.empty());
      EXPECT_EQ(PrinterSettingFault(c.setting), why);
      continue;
    }
    EXPECT_EQ(parsed->kind, c.kind);
    EXPECT_EQ(parsed->target, c.target);
  }
}

// A print-out the file system cannot take whole is cut off again: the file
// keeps its old length, never half a line. RLIMIT_FSIZE stands in for a full
// disk, in a child so the limit binds nothing else.
TEST(FilePrinter, APrintOutThatDoesNotFitLeavesTheFileAtItsOldLength) {
  const TempFolder folder("cv3-prn-full");
  const std::string dir = folder.path().native();
  const std::string file = dir + "/printer.txt";
  const std::string before = "1+1 = 2 \r\n";  // 10 bytes
  std::ofstream(file) << before;
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    const rlimit limit{16, 16};
    setrlimit(RLIMIT_FSIZE, &limit);
    FilePrinter port(file);
    const auto fault = port.Write("2+3*4 = 14 \r\n");  // 6 of its 13 bytes fit
    const bool told = fault == std::optional<std::string>("Out of paper") &&
                      port.FaultDetail() == "printing to file:" + file + ": File too large";
    _exit(told ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "not the fault Out of paper with the system's text";
  EXPECT_EQ(FileText(file), before);
  // A print-out that fits is appended whole.
  FilePrinter port(file);
  EXPECT_EQ(port.Write("3 = 3 \r\n"), std::nullopt);
  EXPECT_EQ(FileText(file), before + "3 = 3 \r\n");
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

// The destination is one argument after -p and -d, an instance included.
TEST_F(FakeSpooler, TheDestinationIsItsOwnArgumentAfterTheOption) {
  Command("lpstat", "for a in \"$@\"; do echo \"[$a]\"; done >> \"" + dir_ +
                        "/lpstat.log\"\n"
                        "case \"$1\" in\n"
                        "  -p) echo \"printer $2 is idle.  enabled since Mon 01 Jan 2024\" ;;\n"
                        "  -a) echo \"$2 accepting requests since Mon 01 Jan 2024\" ;;\n"
                        "esac\n");
  Command("lp",
          "cat >/dev/null\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" + dir_ + "/args\"\n");
  auto port = MakePrinter("lp:office/draft", "/root");
  ASSERT_TRUE(port);
  EXPECT_EQ(port->Status(), kPrnReady);
  EXPECT_EQ(Read("lpstat.log"), "[-p]\n[office/draft]\n[-a]\n[office/draft]\n");
  EXPECT_FALSE(port->Write("x\r\n"));
  port->Flush();
  EXPECT_EQ(Read("args"), "[-s]\n[-o]\n[raw]\n[-d]\n[office/draft]\n");
}

// A display whose wait lets real time pass to its deadline, as the terminal
// does when no key comes.
class IdleDisplay final : public Display {
 public:
  void Present(const Screen&) override {}
  void Wait(std::int64_t deadline_ms, WaitKind, std::vector<InputEvent>&) override {
    deadlines.push_back(deadline_ms);
    if (deadline_ms < 0) return;  // a wait that would never end
    while (clock.MonotonicMs() < deadline_ms) usleep(1000);
  }
  HostClock clock;
  std::vector<std::int64_t> deadlines;
};

// A screen that waits for a key (no deadline of its own) lets an idle job go
// when its time is up, not only when the key comes.
TEST_F(FakeSpooler, AJobIdlePastItsTimeGoesWhileAScreenWaitsForAKey) {
  Command("lp", "cat > \"" + dir_ + "/job\"\n");
  LpPrinter port("office", 40);
  EXPECT_EQ(port.MsUntilDue(), -1);
  IdleDisplay display;
  RecordingSpeaker speaker;
  Pc pc(display, display.clock, speaker, port);
  EXPECT_FALSE(port.Write("2+3 = 5 \r\n"));
  EXPECT_GT(port.MsUntilDue(), 0);
  EXPECT_LE(port.MsUntilDue(), 40);
  const std::int64_t start = display.clock.MonotonicMs();
  pc.WaitInput(-1, WaitKind::kInput);
  ASSERT_EQ(display.deadlines.size(), 1u);
  EXPECT_GE(display.deadlines[0], start);
  EXPECT_LE(display.deadlines[0], start + 40);
  EXPECT_EQ(Read("job"), "2+3 = 5 \r\n");
  EXPECT_EQ(port.MsUntilDue(), -1);
  // Nothing waits now: the next wait has no deadline of the printer's.
  pc.WaitInput(-1, WaitKind::kInput);
  EXPECT_EQ(display.deadlines.back(), -1);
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
