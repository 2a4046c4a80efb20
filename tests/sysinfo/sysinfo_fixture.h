// What the system information screens' tests share: a throw-away folder with
// a drive table, FAT images made by the real tools, machine profiles, and a
// run of one screen on the headless machine.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/bios.h"
#include "tests/common/peer_tool.h"
#include "tests/common/temp_folder.h"
#include "toolkit/headless_run.h"

namespace cv3 {

// Runs a peer tool (mkfs.fat, mcopy); true when it succeeded.
inline bool Peer(const std::vector<std::string>& argv) {
  return peers::Ran(argv, peers::Errors::kDropped);
}

// The facts of a profile's text, applied over the stand-ins.
inline BiosFacts FactsOf(std::string_view profile) {
  std::string error;
  const auto p = ParseMachineProfile(profile, "test profile", &error);
  EXPECT_TRUE(p) << error;
  BiosFacts f;
  if (p) ApplyMachineProfile(*p, f);
  return f;
}

inline BiosFacts FactsOfFile(const std::string& file) {
  std::string error;
  const auto p = LoadMachineProfile(file, &error);
  EXPECT_TRUE(p) << error;
  BiosFacts f;
  if (p) ApplyMachineProfile(*p, f);
  return f;
}

inline std::string InstalledProfile(std::string_view name) {
  return std::string(CV3_SOURCE_DIR) + "/sysinfo/machines/" + std::string(name);
}

// One screen on the headless machine with these facts and drive table.
inline HeadlessResult RunScreen(void (*screen)(Machine&), Script script, const BiosFacts& facts,
                                const std::string& drives_file = "", int rows = 25) {
  HeadlessOptions o;
  o.drives_file = drives_file;
  o.setup = [&](Machine& m) {
    m.SetBios(facts);
    if (rows != 25) m.console.SetScreenRows(rows);
  };
  return RunHeadless(std::move(script), screen, o);
}

// Text from column 15, the screens' left margin, as long as `text`.
inline ::testing::AssertionResult LineReads(const HeadlessResult& r, int row,
                                            std::string_view text) {
  const std::string shown = r.Text(row, 15, static_cast<int>(text.size()));
  if (shown == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "row " << row << " reads \"" << r.Row(row) << "\", not \""
                                       << text << "\" from column 15";
}

}  // namespace cv3
