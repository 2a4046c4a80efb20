/*
 * Tests how a set of machine facts is built and then read back through BIOS-style queries. Facts
 * come from three sources: a probe of a fake host tree, a machine profile parsed from text, or
 * values set by hand; the checks then decode equipment bits, ROM bytes, interrupt vectors and
 * service results. The processor and coprocessor classifiers are fed recorded observations, so old
 * chips can be checked on any host, while one x86 test runs the real probes. Refused profiles and
 * text bound for stderr are checked by their exact wording.
 */
#include "platform/pc/bios.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/disks/dosdrives.h"
#include "platform/pc/errtext.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

// A fake sysfs, proc and dev tree.
class TempTree {
 public:
  const fs::path& path() const { return path_; }
  void File(const std::string& rel, const std::string& text) const {
    fs::create_directories((path_ / rel).parent_path());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, and a
    // probe on the next line sees the whole text.
    std::ofstream(path_ / rel, std::ios::binary) << text;
  }
  void Dir(const std::string& rel) const { fs::create_directories(path_ / rel); }
  // The order is sys, proc, dev. None of these folders has to exist, which is how a test presents
  // a host that lacks them.
  HostRoots Roots() const {
    return {(path_ / "sys").string(), (path_ / "proc").string(), (path_ / "dev").string()};
  }

 private:
  TempFolder folder_{"cv3bios"};
  // Initialised from folder_, so it must stay declared after it: members are built in declaration
  // order.
  const fs::path path_ = folder_.path();
};

// Reads the eight ROM bytes from 0xFFF5 to 0xFFFC, both included, which hold the date as MM/DD/YY.
// The first slash is therefore at 0xFFF7, the byte other tests look at to see whether there is a
// date.
std::string RomDate(const BiosFacts& f) {
  std::string s;
  for (std::uint16_t o = 0xFFF5; o <= 0xFFFC; ++o) s.push_back(static_cast<char>(RomByte(f, o)));
  return s;
}

// Bits 9 to 11 of the equipment word, so at most 7 ports can be reported.
int Serial(const BiosFacts& f) { return (EquipmentList(f) >> 9) & 7; }
// Bits 14 and 15, so at most 3 ports.
int Parallel(const BiosFacts& f) { return (EquipmentList(f) >> 14) & 3; }
bool Game(const BiosFacts& f) { return (EquipmentList(f) & 0x1000) != 0; }

TEST(HostProbe, ReadsPortsCdromsDateAndMemoryFromAFakeTree) {
  TempTree t;
  t.File("sys/class/tty/ttyS0/type", "4\n");
  t.File("sys/class/tty/ttyS1/type", "0\n");  // a node without a UART
  t.File("sys/class/tty/ttyS2/type", "4\n");
  t.File("sys/class/tty/tty1/type", "4\n");  // not a serial port
  t.Dir("sys/class/printer/lp0");
  t.Dir("proc/sys/dev/parport/parport0");
  t.Dir("proc/sys/dev/parport/parport1");
  // The "default" folder sits beside the real ports but is not one; counting it would make three
  // parallel ports.
  t.File("proc/sys/dev/parport/default/timeslice", "200\n");
  t.File("dev/input/js0", "");
  t.File("dev/input/mice", "");
  t.Dir("sys/block/sr0");
  t.Dir("sys/block/sr1");
  t.Dir("sys/block/sda");
  t.File("sys/class/dmi/id/bios_date", "06/10/2019\n");
  t.File("proc/meminfo", "MemTotal:       16318068 kB\nMemFree:         1000 kB\n");
  t.File("drives.cfg", "A: image " + (t.path() / "a.img").string() + "\nC: dir " +
                           t.path().string() + "\nE: dir " + t.path().string() + "\n");
  const DosDrives drives(t.path().string(), (t.path() / "drives.cfg").string(), "");

  const BiosFacts f = ProbeHost(t.Roots(), drives, false);
  EXPECT_EQ(Serial(f), 2);
  EXPECT_EQ(Parallel(f), 2);  // the printer class and parport see the same ports
  EXPECT_TRUE(Game(f));
  // Bit 0 says there are diskette drives and bits 6 and 7 hold their number less one: one drive
  // gives 0x01, two give 0x41.
  EXPECT_EQ(EquipmentList(f) & 0xC1, 0x01);  // one diskette drive: the image on A:
  std::uint16_t count = 0, first = 0;
  CdRomCheck(f, count, first);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(first, 5);  // F:, after the last drive
  // The host writes a four-digit year, but the ROM field has room for eight characters, so the
  // century is dropped.
  EXPECT_EQ(RomDate(f), "06/10/19");
  EXPECT_EQ(ExtendedMemorySize(f), 65535);  // 16 GB: all 16 bits can say
  Mouse mouse;
  EXPECT_EQ(MouseReset(f, mouse).buttons, 3);
  // The stand-ins.
  EXPECT_EQ(MemorySize(f), 640);
  EXPECT_EQ(RomByte(f, 0xFFFE), 0xFC);
  EXPECT_TRUE(InterruptVector(f, 0x67).IsNull());
  // The major version is in the low byte and the minor in the high byte: 5.0 is 0x0005.
  EXPECT_EQ(DosVersion(f), 0x0005);
  // The low byte of the CRT controller port: 0xD4 for colour at 0x3D4, 0xB4 for monochrome at
  // 0x3B4.
  EXPECT_EQ(CrtPortLow(f), 0xD4);
  EXPECT_EQ(DisplayCombination(f), 0x1A);
}

TEST(HostProbe, AnEmptyTreeIsAMachineWithNothingAttached) {
  TempTree t;
  t.File("proc/meminfo", "MemTotal:        4096 kB\n");
  const DosDrives drives(t.path().string(), "", "");
  // The last argument is true here to stand for running on the Linux console, which the mouse
  // check below relies on.
  const BiosFacts f = ProbeHost(t.Roots(), drives, true);
  EXPECT_EQ(Serial(f), 0);
  EXPECT_EQ(Parallel(f), 0);
  EXPECT_FALSE(Game(f));
  EXPECT_EQ(EquipmentList(f) & 0xC1, 0);
  std::uint16_t count = 0, first = 0;
  CdRomCheck(f, count, first);
  EXPECT_EQ(count, 0);
  EXPECT_NE(RomByte(f, 0xFFF7), '/');  // no date: nothing where its slash would be
  // Extended memory starts above the first megabyte: 4096 - 1024 = 3072 kB.
  EXPECT_EQ(ExtendedMemorySize(f), 3072);
  // The Linux console sends no mouse reports: no driver.
  EXPECT_TRUE(InterruptVector(f, 0x33).IsNull());
}

TEST(HostProbe, OddFilesAreNotFacts) {
  TempTree t;
  t.File("sys/class/dmi/id/bios_date", "2019-06-10\n");
  // Without a MemTotal line the size is unknown, and the answer must be 0, not MemFree's number.
  t.File("proc/meminfo", "MemFree: 12 kB\n");
  t.Dir("sys/class/tty/ttyS0");
  // A FIFO where a file should be must not hang the probe.
  ASSERT_EQ(::mkfifo((t.path() / "sys/class/tty/ttyS0/type").c_str(), 0600), 0);
  const DosDrives drives(t.path().string(), "", "");
  const BiosFacts f = ProbeHost(t.Roots(), drives, false);
  EXPECT_EQ(Serial(f), 0);
  EXPECT_NE(RomByte(f, 0xFFF7), '/');
  EXPECT_EQ(ExtendedMemorySize(f), 0);
}

TEST(Probes, ProcessorClassesFromWhatTheTestsSaw) {
  struct Case {
    ProcessorObservations seen;
    std::int16_t code;
  };
  // Each row holds the flags after writing 0, the flags after trying to set the high bits, then
  // the shift and multiply results. An 8086 or 80186 keeps the top four bits at 1. The last row
  // shows why all four must be compared: 0x3002 has two of them set through IOPL, yet it is an
  // 80386, because NT (0x4000) appears in 0x7002.
  const Case cases[] = {
      {{0xF002, 0, false, false}, k8086},   // multiply clears ZF
      {{0xF002, 0, false, true}, kNecV20},  // multiply leaves ZF alone
      {{0xF002, 0, true, false}, k80186},   // shift count cut to 5 bits
      {{0x0002, 0x0002, false, false}, k80286},
      {{0x0002, 0x4002, false, false}, k80386},  // NT can be set
      {{0x3002, 0x7002, false, false}, k80386},  // IOPL 3 and NT
  };
  for (const Case& c : cases) EXPECT_EQ(ProcessorClassOf(c.seen), c.code) << c.seen.flags_after_0;
}

TEST(Probes, CoprocessorClassesFromWhatTheTestsSaw) {
  struct Case {
    CoprocessorObservations seen;
    std::int16_t code;
  };
  // The rows hold the control word, the control word after FDISI, and the status word after
  // comparing the infinities. FDISI sets bit 7 on an 8087, turning 0x037F into 0x03FF; later chips
  // ignore it. Status bit 0x4000 means "equal", which separates the 80287 from the 80387.
  const Case cases[] = {
      {{0x0000, 0, 0}, kNoCoprocessor},    // nothing stored the word
      {{0xFFFF, 0, 0}, kNoCoprocessor},    // floating bus
      {{0x037F, 0x03FF, 0}, k8087},        // FDISI set the mask
      {{0x037F, 0x037F, 0x4100}, k80287},  // infinities equal: projective
      {{0x037F, 0x037F, 0x0100}, k80387},  // affine
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CoprocessorClassOf(c.seen), c.code) << std::hex << c.seen.control_word;
  }
}

#if defined(__x86_64__) || defined(__i386__)
TEST(Probes, ThisProcessorPassesAsAn80386WithAn80387AndKeepsItsState) {
  // Volatile keeps the compiler from working out the square root in advance, so it is really
  // computed after the probes have run.
  volatile double x = 2.0;
  EXPECT_EQ(ProbeProcessor(), k80386);
  EXPECT_EQ(ProbeCoprocessor(), k80387);
  std::uint16_t cw = 0;
  asm volatile("fnstcw %0" : "=m"(cw));
  EXPECT_EQ(cw, 0x037F);  // the C library's control word
  // Long double arithmetic goes through the x87 on these processors, so a stack or control word
  // left disturbed by the probe would show here.
  volatile long double y = 3.0L;
  EXPECT_EQ(static_cast<double>(std::sqrt(y * y)), 3.0);  // the x87 still computes
  EXPECT_EQ(std::sqrt(x * 8), 4.0);
}
#endif

TEST(MachineProfile, OverridesFactsInFileOrder) {
  std::string error;
  // equipment=0xFFFF sets every bit first, and the later lines then replace their own fields. If
  // it were applied last, the checks below would see 7 serial ports, 3 parallel ports and a game
  // port. The text also mixes in comments, a blank line, spaces around the equals sign and a CRLF
  // line end.
  const auto p = ParseMachineProfile(
      "# an XT\n"
      "\n"
      "model = 0xFE   # the model byte\n"
      "adapter=hercules\r\n"
      "processor=8088\n"
      "coprocessor=none\n"
      "equipment=0xFFFF\n"
      "serial=2\n"
      "parallel=1\n"
      "game=no\n"
      "diskettes=2\n"
      "base_memory=640\n"
      "extended_memory=15360\n"
      "ems=64\n"
      "rom_date=11/08/82\n"
      "mouse=2\n"
      "cdrom=2\n"
      "dos=3.30\n",
      "xt", &error);
  ASSERT_TRUE(p) << error;
  BiosFacts f;
  ApplyMachineProfile(*p, f);
  EXPECT_EQ(RomByte(f, 0xFFFE), 0xFE);
  EXPECT_EQ(CrtPortLow(f), 0xB4);
  EXPECT_TRUE(MonoRetraceSeen(f));
  EXPECT_EQ(f.processor, k8086);
  EXPECT_EQ(f.coprocessor, kNoCoprocessor);
  EXPECT_EQ(Serial(f), 2);
  EXPECT_EQ(Parallel(f), 1);
  EXPECT_FALSE(Game(f));
  EXPECT_EQ(EquipmentList(f) & 0xC1, 0x41);
  EXPECT_EQ(ExtendedMemorySize(f), 15360);
  EXPECT_EQ(EmsPageCount(f).total_pages, 64);
  // Programs find an EMS driver by following vector 0x67 to its segment and reading the device
  // name there, so the vector and the name must agree.
  const auto name = DeviceNameAt(f, InterruptVector(f, 0x67).segment);
  EXPECT_EQ(std::string(name.begin(), name.end()), "EMMXXXX0");
  EXPECT_EQ(RomDate(f), "11/08/82");
  // 3.30 has minor version 30, which is 0x1E, in the high byte and 3 in the low byte.
  EXPECT_EQ(DosVersion(f), 0x1E03);
  std::uint16_t count = 0, first = 0;
  CdRomCheck(f, count, first);
  EXPECT_EQ(count, 2);
}

TEST(MachineProfile, ABadLineIsRefusedWithTheFileAndTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"model=0xFE\nspeed=fast\n", "m.cfg, line 2: unknown setting \"speed\""},
      {"model=256\n", "m.cfg, line 1: \"model\" needs a number from 0 to 255, not \"256\""},
      {"\n\n  # x\nadapter=tandy\n", "m.cfg, line 4: \"adapter\" needs mda, hercules"},
      {"processor\n", "m.cfg, line 1: not a key=value line: processor"},
      {"dos=5\n", "m.cfg, line 1: \"dos\" needs a version"},
      {"dos=3.300\n", "m.cfg, line 1: \"dos\" needs a version"},
      {"rom_date=1/1/90\n", "m.cfg, line 1: \"rom_date\" needs 8 characters"},
      {"ems=lots\n", "m.cfg, line 1: \"ems\" needs absent, hooked, failing"},
      {"mouse=40000\n", "m.cfg, line 1: \"mouse\" needs absent, nomouse"},
      {"serial=8\n", "m.cfg, line 1: \"serial\" needs a number from 0 to 7"},
      {"base_memory=640\nbase_memory=641\n",
       "m.cfg, line 2: \"base_memory\" needs a number from 0 to 640, not \"641\""},
      {"base_memory=65535\n", "m.cfg, line 1: \"base_memory\" needs a number from 0 to 640"},
      {"game=maybe\n", "m.cfg, line 1: \"game\" needs yes or no"},
      // The file's own text reaches the terminal only escaped.
      {"model=\x1b]0;owned\x07\n",
       "m.cfg, line 1: \"model\" needs a number from 0 to 255, not "
       "\"\\x1B]0;owned\\x07\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseMachineProfile(c.text, "m.cfg", &error)) << c.text;
    // Only the start is compared, because several rows give just the beginning of a longer list of
    // accepted values.
    EXPECT_TRUE(error.starts_with(c.message)) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(MachineProfile, NumbersInEveryWrittenForm) {
  // Decimal, 0x, 0X and a trailing h all mean 254. None of these texts ends in a newline, so an
  // unfinished last line must count as well.
  for (const char* text : {"model=254", "model=0xFE", "model=FEh", "model=0XfE"}) {
    std::string error;
    const auto p = ParseMachineProfile(text, "m", &error);
    ASSERT_TRUE(p) << text << ": " << error;
    BiosFacts f;
    ApplyMachineProfile(*p, f);
    EXPECT_EQ(RomByte(f, 0xFFFE), 0xFE) << text;
  }
}

TEST(MachineProfile, AFileThatCannotBeReadIsRefused) {
  TempTree t;
  std::string error;
  EXPECT_FALSE(LoadMachineProfile((t.path() / "none.cfg").string(), &error));
  EXPECT_NE(error.find("none.cfg: cannot read the machine profile"), std::string::npos) << error;
  // A FIFO never hangs the program.
  const std::string fifo = (t.path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(LoadMachineProfile(fifo, &error));
  EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
  t.File("ok.cfg", "cdrom=1\n");
  EXPECT_TRUE(LoadMachineProfile((t.path() / "ok.cfg").string(), &error));
}

TEST(MachineProfile, TheInstalledProfilesAreGood) {
  const fs::path dir = fs::path(CV3_SOURCE_DIR) / "sysinfo" / "machines";
  int seen = 0;
  // Every entry in the folder must load, so a stray file that is not a profile, or a subfolder,
  // fails this test.
  for (const auto& entry : fs::directory_iterator(dir)) {
    std::string error;
    EXPECT_TRUE(LoadMachineProfile(entry.path().string(), &error)) << error;
    ++seen;
  }
  // Keeps the loop from passing without having checked anything when the folder is empty.
  EXPECT_GE(seen, 4);
}

TEST(MouseResetService, ResetsTheMouseItFinds) {
  Mouse mouse;
  // The service takes its four registers by reference, so they have to be variables; 1 in the
  // first asks for the cursor to be shown.
  std::int16_t a = 1, b = 0, c = 0, d = 0;
  mouse.Service(a, b, c, d);  // show
  ASSERT_TRUE(mouse.visible());
  BiosFacts f;
  SetMouse(f, MouseKind::kPresent, 2);
  const MouseResetResult r = MouseReset(f, mouse);
  EXPECT_EQ(r.status, -1);
  // The button count comes from the facts, while the reset itself acts on the mouse passed in,
  // hiding its cursor.
  EXPECT_EQ(r.buttons, 2);
  EXPECT_FALSE(mouse.visible());
}

TEST(StderrText, EscapesControlsAndHighBytesAndCuts) {
  EXPECT_EQ(StderrText("plain.cfg"), "plain.cfg");
  // The backslash after b is kept single, and the byte 0xFF after it becomes \xFF, so the result
  // is meant for reading and cannot be turned back into the original for certain.
  EXPECT_EQ(StderrText("a\x1b[2Jb\\\xff"), "a\\x1B[2Jb\\\\xFF");
  EXPECT_EQ(StderrText("c:\\cv3.cfg"), "c:\\cv3.cfg");  // DOS paths read as typed
  const std::string long_name(300, 'x');
  // The cut keeps 200 characters and then adds the dots, giving 203 in all.
  EXPECT_EQ(StderrText(long_name), std::string(200, 'x') + "...");
}

}  // namespace
}  // namespace cv3
