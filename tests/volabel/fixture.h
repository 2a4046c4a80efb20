// What the volume label tests share: a folder of drives with a table of
// their own and a headless run of the program that keeps what the screen held during
// each timed wait and the machine's state at the end.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "platform/pc/headless.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "tests/common/recording_display.h"
#include "tests/common/temp_folder.h"
#include "tests/volabel/fat_tools.h"
#include "toolkit/machine.h"

namespace cv3::volabel_test {

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void WriteAll(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary);
  out << text;
}

struct LabelRun {
  Screen screen;             // at the end
  std::vector<Screen> held;  // during each timed wait
  RunEnd end;
  std::int64_t elapsed_ms = 0;
  bool mouse_visible = false;
  char current_drive = 0;
  std::map<char, std::string> dirs;  // each drive's current directory at the end
};

// Rows 1 and 25 as another program left them before this one started.
inline constexpr std::string_view kTopRow = "LEFT ON ROW ONE BY WHATEVER RAN BEFORE";
inline constexpr std::string_view kBottomRow = "AND ON ROW TWENTY-FIVE";

inline void PaintRow(Screen& s, int row, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i)
    s.Put(row, static_cast<int>(i) + 1, static_cast<std::uint8_t>(text[i]), 0x07);
}

// Runs body (the program, or one of its operations) on a headless machine
// over the drive table, with rows 1 and 25 painted first.
inline LabelRun RunLabelProgram(Script script, const fs::path& root, const fs::path& table,
                                const std::function<void(Machine&)>& body,
                                const std::function<void(Machine&)>& setup = {}) {
  RecordingMachine rec(std::move(script), root.native(), table.native());
  Machine& m = rec.m;
  Pc& pc = rec.pc;
  PaintRow(pc.screen, 1, kTopRow);
  PaintRow(pc.screen, 25, kBottomRow);
  if (setup) setup(m);
  LabelRun run;
  run.end = RunToEnd([&] { body(m); });
  run.screen = pc.screen;
  run.held = rec.display.held;
  run.elapsed_ms = rec.clock.MonotonicMs();
  run.mouse_visible = pc.mouse.visible();
  run.current_drive = m.drives.CurrentDrive();
  for (const DosDrive& d : m.drives.drives()) run.dirs[d.letter] = m.drives.CurrentDir(d.letter);
  return run;
}

// The label a fresh reading of the table gives a drive; nullopt for none.
inline std::optional<std::string> TableLabel(const fs::path& root, const fs::path& table,
                                             char letter) {
  DosDrives drives(root.native(), table.native(), "");
  const DosDrive* d = drives.Drive(letter);
  if (!d) return std::string("(no drive)");
  std::optional<std::string> label;
  d->ReadLabel(label);
  return label;
}

inline int CentreColumn(std::string_view text) {
  return (80 - static_cast<int>(text.size())) / 2 + 1;
}

inline ::testing::AssertionResult Centred(const Screen& screen, int row, std::string_view text) {
  const std::string shown = screen.Text(row, CentreColumn(text), static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " reads \"" << screen.RowText(row)
                                       << "\", not \"" << text << "\" centred";
}

}  // namespace cv3::volabel_test
