#include "frame/startup.h"

#include <filesystem>
#include <fstream>
#include <system_error>

#include "frame/showtims.h"
#include "toolkit/input.h"
#include "toolkit/program.h"
#include "toolkit/wipe.h"

namespace cv3 {
namespace {

constexpr std::string_view kConfigFile = "c:\\cv3.cfg";

void PrepareScreen(Machine& m, const Switches& s) {
  m.console.SetColor(14, 1);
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
  m.console.SetColor(0, 7);
  m.console.Locate(1, 1);
  m.console.PrintText(bar_text);
}

void StartUpScreen(Machine& m, const Switches& s, std::string_view bar_text) {
  PrepareScreen(m, s);
  DrawFrame(m, bar_text);
}

Switches StartUp(Machine& m, std::string_view bar_text, const std::function<void()>& load_tables) {
  m.console.SetColor(14, 1);
  const Switches s = ReadSwitches(m.console.CommandTail());
  PrepareScreen(m, s);
  if (load_tables) load_tables();
  DrawFrame(m, bar_text);
  return s;
}

std::string ReadInstallDrive(Machine& m) {
  const DosPath p = m.drives.Resolve(kConfigFile, true);
  if (!p.ok()) m.console.Fault(p.error, kConfigFile);
  // A folder by that name is no file to open.
  std::error_code ec;
  std::ifstream in;
  if (!std::filesystem::is_directory(p.host, ec)) in.open(p.host, std::ios::binary);
  if (!in.is_open()) m.console.Fault(kFileNotFound, kConfigFile);
  // The first line is read before the end of the file is looked at, so an
  // empty file is the end-of-file fault.
  std::string line;
  if (!std::getline(in, line)) m.console.Fault("Input past end of file", kConfigFile);
  // A line ends at CR LF, at LF, or at a CR alone, as DOS text files have it.
  if (const auto cr = line.find('\r'); cr != std::string::npos) line.erase(cr);
  return line;
}

void StartSibling(Machine& m, std::string_view path_tail, ScreenReset reset) {
  MouseOff(m);
  switch (reset) {
    case ScreenReset::kShellLook:
      m.console.SetColor(7, 0);
      m.console.ClearScreen();
      break;
    case ScreenReset::kWipeWorkArea:
      Wipe(m, 1, 25, 0, 81, 1);
      break;
    case ScreenReset::kBlueClear:
      m.console.SetColor(14, 1);
      m.console.ClearScreen();
      break;
  }
  const std::string drive = ReadInstallDrive(m);
  RunProgram(m, drive + std::string(path_tail));
}

void ExitToShell(Machine& m) {
  MouseOff(m);
  m.console.SetColor(7, 0);
  m.console.ClearScreen();
  m.console.EndProgram();
}

}  // namespace cv3
