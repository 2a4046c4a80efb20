// The decision tables of the Hardware and System screens, one machine
// profile per case, and the two screens on the installed sample machines.
#include "sysinfo/getequip.h"

#include <gtest/gtest.h>

#include <string>

#include "sysinfo/detect.h"
#include "sysinfo/getdosvr.h"
#include "sysinfo_fixture.h"
#include "toolkit/video.h"

namespace cv3 {
namespace {

struct Case {
  const char* profile;
  int row;
  std::string text;  // from column 15
};

void ExpectScreenRows(void (*screen)(Machine&), const Case* begin, const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    SCOPED_TRACE(c->profile);
    const HeadlessResult r = RunScreen(screen, Script(), FactsOf(c->profile));
    ASSERT_EQ(r.end.kind, RunEnd::Kind::kScriptEnd) << r.end.message;
    EXPECT_TRUE(LineReads(r, c->row, c->text));
  }
}

const std::string kMonitor = "Monitor type .......................... ";

TEST(HardwareScreen, MonitorLineWrittenOverItself) {
  const Case cases[] = {
      {"adapter=mda", 5, kMonitor + "Monochrome"},
      {"adapter=hercules", 5, kMonitor + "Monochrome"},
      {"adapter=cga", 5, std::string(56, ' ')},  // no test applies: the row stays blank
      {"adapter=ega", 5, kMonitor + "EGA "},
      {"adapter=ega-mono", 5, kMonitor + "EGA Monochrome"},
      {"adapter=vga", 5, kMonitor + "VGA "},
      // The VGA line over the EGA Monochrome line.
      {"adapter=vga-mono", 5, kMonitor + "VGA Monochrome"},
  };
  ExpectScreenRows(HardwareScreen, std::begin(cases), std::end(cases));
}

TEST(HardwareScreen, PortsFromTheEquipmentWord) {
  const Case cases[] = {
      // Bits 14-15 = 11, bits 9-11 = 011, bit 12 set.
      {"equipment=0xD600", 7, "Parallel Ports Available .............. 3 "},
      {"equipment=0xD600", 9, "Serial Ports Available ................ 3 "},
      {"equipment=0xD600", 11, "Game Ports Available .................. YES"},
      // Bits 9-11 = 100, bit 12 clear.
      {"equipment=0xC800", 9, "Serial Ports Available ................ 4 "},
      {"equipment=0xC800", 11, "Game Ports Available .................. NO "},
      {"equipment=0", 7, "Parallel Ports Available .............. 0 "},
      {"serial=7\nparallel=1\ngame=yes", 9, "Serial Ports Available ................ 7 "},
      {"serial=7\nparallel=1\ngame=yes", 7, "Parallel Ports Available .............. 1 "},
  };
  ExpectScreenRows(HardwareScreen, std::begin(cases), std::end(cases));
}

TEST(HardwareScreen, MouseLine) {
  const Case cases[] = {
      {"mouse=absent", 13, "Mouse ................................. Not installed"},
      {"mouse=nomouse", 13, "Mouse ................................. Not installed"},
      {"mouse=2", 13, "Mouse ................................. 2 button type"},
      {"mouse=3", 13, "Mouse ................................. 3 button type"},
      // A reset that reports FFFFh buttons counts as none.
      {"mouse=-1", 13, "Mouse ................................. Not installed"},
  };
  ExpectScreenRows(HardwareScreen, std::begin(cases), std::end(cases));
}

TEST(SystemScreen, ModelProcessorAndCoprocessor) {
  const std::string model = "Computer type ......................... ";
  const std::string cpu = "Processor type ........................ ";
  const std::string fpu = "Numeric co-processor .................. ";
  const Case cases[] = {
      {"model=0xFF", 5, model + "PC or XT"},
      {"model=0xFE", 5, model + "XT "},
      {"model=0xFB", 5, model + "XT "},
      {"model=0xFC", 5, model + "AT "},
      {"model=0xFA", 5, model + "PS/2 Model 30."},
      {"model=0xF8", 5, model + "PS/2 Model 70 or 80."},
      {"model=0xF9", 5, model + "Unknown"},
      {"model=0", 5, model + "Unknown"},
      {"processor=v20", 7, cpu + "NEC V20"},
      {"processor=8088", 7, cpu + "8086 or 8088"},
      {"processor=80186", 7, cpu + "80186"},
      {"processor=80286", 7, cpu + "80286"},
      {"processor=80386", 7, cpu + "80386"},
      {"coprocessor=none", 9, fpu + "Not installed"},
      {"coprocessor=8087", 9, fpu + "8087"},
      {"coprocessor=80287", 9, fpu + "80287"},
      {"coprocessor=80387", 9, fpu + "80387"},
  };
  ExpectScreenRows(SystemScreen, std::begin(cases), std::end(cases));
}

TEST(SystemScreen, Memory) {
  const std::string ems = "EXPanded memory installed ............. ";
  const std::string ext = "EXTended memory installed ............. ";
  const Case cases[] = {
      {"base_memory=640", 11, "Total memory available ................ 640 kilobytes"},
      {"base_memory=256", 11, "Total memory available ................ 256 kilobytes"},
      {"ems=absent", 13, ems + "0 pages"},
      // A driver that fails its page count.
      {"ems=failing", 13, ems + "0 pages"},
      // A vector without "EMMXXXX0" behind it: the driver is never called.
      {"ems=hooked", 13, ems + "0 pages"},
      {"ems=64", 13, ems + "64 pages"},
      {"ems=40000", 13, ems + "40000 pages"},
      {"model=0xFE\nextended_memory=15360", 15, ext + "Not supported"},
      {"model=0xFF\nextended_memory=15360", 15, ext + "Not supported"},
      {"model=0xFC\nextended_memory=15360", 15, ext + "15360 KBytes"},
      {"model=0xFC\nextended_memory=40000", 15, ext + "40000 KBytes"},
      {"model=0xFC\nextended_memory=65535", 15, ext + "65535 KBytes"},
      {"model=0xFC\nextended_memory=0", 15, ext + "0 KBytes"},
      {"model=0xF8\nextended_memory=1024", 15, ext + "1024 KBytes"},
      {"model=0xFA\nextended_memory=512", 15, ext + "512 KBytes"},
  };
  ExpectScreenRows(SystemScreen, std::begin(cases), std::end(cases));
}

TEST(SystemScreen, RomDateAndDosVersion) {
  const std::string rom = "ROM Bios chip date .................... ";
  const std::string dos = "DOS version being used ................ ";
  const Case cases[] = {
      {"rom_date=06/10/92", 17, rom + "06/10/92"},
      {"rom_date=06-10-92", 17, rom + "06-10-92"},
      {"rom_date=none", 17, rom + "No Date "},
      {"rom_date=19920610", 17, rom + "No Date "},  // third character not a separator
      // A profile's bytes are shown, never obeyed: a vertical tab stays a glyph.
      {"rom_date=0\v/10/92", 17, rom + "0\v/10/92"},
      {"dos=5.0", 19, dos + "5.0 "},
      {"dos=3.30", 19, dos + "3.30 "},
      {"dos=4.1", 19, dos + "4.1 "},
      {"dos=6.22", 19, dos + "6.22 "},
      {"dos=10.0", 19, dos + "10.0 "},
  };
  ExpectScreenRows(SystemScreen, std::begin(cases), std::end(cases));
}

TEST(SystemScreen, TheLongestModelLineRunsOverTheFrame) {
  const HeadlessResult r = RunScreen(SystemScreen, Script(), FactsOf("model=0xF8"));
  const std::string line = "Computer type ......................... PS/2 Model 70 or 80.";
  EXPECT_EQ(r.Text(5, 15, 60), line);
  EXPECT_EQ(r.Text(5, 70, 5), line.substr(55));  // where the right frame stood
  EXPECT_EQ(r.Char(6, 70), 179);                 // the frame below it
}

TEST(HardwareScreen, AnXtWithAHerculesCard) {
  const BiosFacts xt = FactsOfFile(InstalledProfile("xt-hercules"));
  const HeadlessResult r = RunScreen(HardwareScreen, Script(), xt);
  EXPECT_EQ(r.Char(4, 13), 213);  // the window
  EXPECT_EQ(r.Char(14, 72), 190);
  EXPECT_TRUE(LineReads(r, 5, kMonitor + "Monochrome"));
  EXPECT_TRUE(LineReads(r, 7, "Parallel Ports Available .............. 1 "));
  EXPECT_TRUE(LineReads(r, 9, "Serial Ports Available ................ 1 "));
  EXPECT_TRUE(LineReads(r, 11, "Game Ports Available .................. NO"));
  EXPECT_TRUE(LineReads(r, 13, "Mouse ................................. Not installed"));
}

TEST(SystemScreen, AnXtWithAHerculesCard) {
  const BiosFacts xt = FactsOfFile(InstalledProfile("xt-hercules"));
  const HeadlessResult r = RunScreen(SystemScreen, Script(), xt);
  EXPECT_EQ(r.Char(4, 13), 213);
  EXPECT_EQ(r.Char(20, 70), 190);
  EXPECT_TRUE(LineReads(r, 5, "Computer type ......................... XT "));
  EXPECT_TRUE(LineReads(r, 7, "Processor type ........................ 8086 or 8088 "));
  EXPECT_TRUE(LineReads(r, 9, "Numeric co-processor .................. Not installed"));
  EXPECT_TRUE(LineReads(r, 11, "Total memory available ................ 640 kilobytes"));
  EXPECT_TRUE(LineReads(r, 13, "EXPanded memory installed ............. 0 pages"));
  EXPECT_TRUE(LineReads(r, 15, "EXTended memory installed ............. Not supported"));
  EXPECT_TRUE(LineReads(r, 17, "ROM Bios chip date .................... 11/08/82"));
  EXPECT_TRUE(LineReads(r, 19, "DOS version being used ................ 3.30"));
}

TEST(HardwareScreen, APs2Model80) {
  const BiosFacts ps2 = FactsOfFile(InstalledProfile("ps2-80"));
  const HeadlessResult r = RunScreen(HardwareScreen, Script(), ps2);
  EXPECT_TRUE(LineReads(r, 5, kMonitor + "VGA "));
  EXPECT_TRUE(LineReads(r, 7, "Parallel Ports Available .............. 1 "));
  EXPECT_TRUE(LineReads(r, 9, "Serial Ports Available ................ 1 "));
  EXPECT_TRUE(LineReads(r, 11, "Game Ports Available .................. NO"));
  EXPECT_TRUE(LineReads(r, 13, "Mouse ................................. 2 button type"));
}

TEST(SystemScreen, APs2Model80) {
  const BiosFacts ps2 = FactsOfFile(InstalledProfile("ps2-80"));
  const HeadlessResult r = RunScreen(SystemScreen, Script(), ps2);
  EXPECT_TRUE(LineReads(r, 5, "Computer type ......................... PS/2 Model 70 or 80."));
  EXPECT_TRUE(LineReads(r, 7, "Processor type ........................ 80386 "));
  EXPECT_TRUE(LineReads(r, 9, "Numeric co-processor .................. 80387 "));
  EXPECT_TRUE(LineReads(r, 11, "Total memory available ................ 640 kilobytes"));
  EXPECT_TRUE(LineReads(r, 13, "EXPanded memory installed ............. 64 pages"));
  EXPECT_TRUE(LineReads(r, 15, "EXTended memory installed ............. 15360 KBytes"));
  EXPECT_TRUE(LineReads(r, 17, "ROM Bios chip date .................... 03/30/87"));
  EXPECT_TRUE(LineReads(r, 19, "DOS version being used ................ 5.0 "));
}

TEST(HardwareScreen, AKeyEndsItWithTheWorkAreaBlankAndThePointerShown) {
  for (void (*screen)(Machine&) : {HardwareScreen, SystemScreen}) {
    bool visible = false;
    HeadlessOptions o;
    o.setup = [](Machine& m) { m.SetBios(FactsOf("mouse=2")); };
    const HeadlessResult r = RunHeadless(
        Script().Key('x'),
        [&](Machine& m) {
          screen(m);
          visible = m.pc.mouse.visible();
        },
        o);
    EXPECT_EQ(r.end.kind, RunEnd::Kind::kExit) << r.end.message;
    for (int row = 2; row <= 24; ++row) EXPECT_EQ(r.Row(row), std::string(80, ' ')) << row;
    EXPECT_EQ(r.Attr(10, 40), 0x1E);
    EXPECT_TRUE(visible);  // shown again after the mouse reset hid it
  }
}

TEST(DetectAdapter, FromTheFacts) {
  struct AdapterCase {
    const char* profile;
    std::int32_t code;
    std::uint32_t segment;
  };
  const AdapterCase cases[] = {
      {"adapter=mda", 0, 0xB000},      {"adapter=hercules", 1, 0xB000}, {"adapter=cga", 2, 0xB800},
      {"adapter=ega", 3, 0xB800},      {"adapter=ega-mono", 0, 0xB000}, {"adapter=vga", 4, 0xB800},
      {"adapter=vga-mono", 0, 0xB000},
  };
  for (const AdapterCase& c : cases) {
    std::int32_t code = -1;
    HeadlessOptions o;
    o.setup = [&](Machine& m) { m.SetBios(FactsOf(c.profile)); };
    RunHeadless(
        Script(), [&](Machine& m) { code = DetectAdapter(m); }, o);
    EXPECT_EQ(code & 0xFFFF, c.code) << c.profile;
    EXPECT_EQ(static_cast<std::uint32_t>(code) >> 16, c.segment) << c.profile;
  }
}

TEST(RomBiosDate, AShortTextIsLeftAsItIs) {
  HeadlessOptions o;
  o.setup = [](Machine& m) { m.SetBios(FactsOf("rom_date=06/10/92")); };
  std::string shorter = "1234567", longer = "          ";
  RunHeadless(
      Script(),
      [&](Machine& m) {
        RomBiosDate(m, shorter);
        RomBiosDate(m, longer);
      },
      o);
  EXPECT_EQ(shorter, "1234567");
  EXPECT_EQ(longer, "06/10/92  ");
}

}  // namespace
}  // namespace cv3
