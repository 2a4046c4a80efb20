// The peer tools that make and check FAT images for the label tests:
// mkfs.fat, fatlabel and fsck.fat.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/common/peer_tool.h"

namespace cv3::volabel_test {

namespace fs = std::filesystem;

inline bool HaveFatTools() {
  return peers::Have("mkfs.fat") && peers::Have("fatlabel") && peers::Have("fsck.fat");
}

// A FAT image of the given type; label empty: none.
inline bool MakeFatImage(const fs::path& image, int fat_bits, const std::string& label) {
  const char* kib = fat_bits == 12 ? "1440" : fat_bits == 16 ? "16384" : "66000";
  std::vector<std::string> argv = {"mkfs.fat", "-C", "-F", std::to_string(fat_bits)};
  if (fat_bits == 32) argv.insert(argv.end(), {"-s", "1"});
  if (!label.empty()) argv.insert(argv.end(), {"-n", label});
  argv.insert(argv.end(), {image.native(), kib});
  std::error_code ec;
  fs::remove(image, ec);
  return peers::Ran(argv, peers::Errors::kDropped);
}

// The label fatlabel reads, without its line end and trailing blanks
// (standard error dropped: fatlabel warns about lower-case labels there).
inline std::string FatLabel(const fs::path& image) {
  std::string out = peers::Run({"fatlabel", image.native()}, peers::Errors::kDropped).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

inline int FsckStatus(const fs::path& image) {
  return peers::Run({"fsck.fat", "-n", image.native()}, peers::Errors::kDropped).status;
}

}  // namespace cv3::volabel_test
