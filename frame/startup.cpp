#include "frame/startup.h"

#include <istream>
#include <memory>
#include <string>

#include "frame/showtims.h"
#include "platform/disks/dosdrives.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/program.h"
#include "toolkit/textfile.h"
#include "toolkit/video.h"

namespace cv3 {
namespace {

constexpr std::string_view kConfigFile = "c:\\cv3.cfg";

// Adapter codes of DetectAdapter below EGA: MDA, Hercules and CGA show 25
// rows only.
constexpr std::int32_t kFirstTallAdapter = 3;

void PrepareScreen(Machine& m, const Switches& s) {
  UseTextColors(m);
  // A window too small waits for the user (the terminal's business), but a
  // machine whose adapter has no such mode cannot show the rows at all.
  if (s.rows != 25 && (DetectAdapter(m) & 0xFFFF) < kFirstTallAdapter) {
    const std::string reason =
        "The adapter of this machine profile has no " + std::to_string(s.rows) + "-row mode.";
    m.console.Fault("Illegal function call", reason, reason);
  }
  m.console.SetScreenRows(s.rows);
  m.console.ClearScreen();
}

void DrawFrame(Machine& m, std::string_view bar_text) {
  DrawMenuBar(m, bar_text);
  MouseOn(m);
  ShowBanner(m);
}

}  // namespace

Switches ReadSwitches(std::string_view tail) {
  auto has = [tail](std::string_view s) { return tail.find(s) != std::string_view::npos; };
  Switches s;
  if (has("43")) s.rows = 43;
  if (has("50")) s.rows = 50;
  if (has("IM")) s.mouse_enabled = 0;
  return s;
}

void DrawMenuBar(Machine& m, std::string_view bar_text) {
  UseBarColors(m);
  m.console.Locate(1, 1);
  m.console.PrintText(bar_text);
}

void StartUpScreen(Machine& m, const Switches& s, std::string_view bar_text) {
  PrepareScreen(m, s);
  DrawFrame(m, bar_text);
}

Switches StartUp(Machine& m, std::string_view bar_text, const std::function<void()>& load_tables) {
  UseTextColors(m);
  const Switches s = ReadSwitches(m.console.CommandTail());
  PrepareScreen(m, s);
  if (load_tables) load_tables();
  DrawFrame(m, bar_text);
  return s;
}

std::string ReadInstallDrive(Machine& m) {
  const std::unique_ptr<std::istream> in = OpenTextFile(m, kConfigFile, kFileNotFound);
  // The first line is read before the end of the file is looked at, so an
  // empty file is the end-of-file fault.
  std::string line;
  if (!std::getline(*in, line)) m.console.Fault("Input past end of file", kConfigFile);
  // A line ends at CR LF, at LF, or at a CR alone, as DOS text files have it.
  if (const auto cr = line.find('\r'); cr != std::string::npos) line.erase(cr);
  return line;
}

void StartSibling(Machine& m, std::string_view path_tail, ScreenReset reset) {
  MouseOff(m);
  switch (reset) {
    case ScreenReset::kShellLook:
      UseShellColors(m);
      m.console.ClearScreen();
      break;
    case ScreenReset::kWipeWorkArea:
      WipeWorkArea(m);
      break;
    case ScreenReset::kBlueClear:
      UseTextColors(m);
      m.console.ClearScreen();
      break;
  }
  const std::string drive = ReadInstallDrive(m);
  RunProgram(m, drive + std::string(path_tail));
}

void ExitToShell(Machine& m) {
  MouseOff(m);
  UseShellColors(m);
  m.console.ClearScreen();
  m.console.EndProgram();
}

}  // namespace cv3
