// The disk work of one Drive screen on a 2 GB FAT32 image: DiskClusters (it
// counts the whole FAT), VolumeLabel and the media byte. Budget: 50 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "services/util_dos.h"
#include "toolkit/headless_run.h"

namespace {

namespace fs = std::filesystem;

}  // namespace

int main() {
  // mkdtemp replaces the X's in place, so the path is kept in a writable string, which afterwards
  // holds the real directory name.
  std::string tmpl = (fs::temp_directory_path() / "cv3-fat-probe-XXXXXX").native();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const fs::path img = dir / "big.img";
  // A sparse file: mkfs.fat writes only the boot sectors and the FATs.
  const std::string mkfs = "truncate -s 2G '" + img.native() +
                           "' && mkfs.fat -F 32 -n 'BIG DISK' '" + img.native() +
                           "' >/dev/null 2>&1";
  // The commands are joined by &&, so a failure of either one lands here. That counts as a skip
  // with exit status 0, after the directory is removed.
  if (std::system(mkfs.c_str()) != 0) {
    std::printf("fat_probe: skipped (truncate and mkfs.fat are needed)\n");
    fs::remove_all(dir);
    return 0;
  }
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before RunHeadless is given its path.
  std::ofstream(dir / "drives.cfg")
      << "A: image " << img.native() << "\nC: dir " << dir.native() << "\n";
  cv3::HeadlessOptions options;
  options.root = dir.native();
  options.drives_file = (dir / "drives.cfg").native();

  constexpr int kRuns = 30;
  std::vector<double> ms;
  std::uint64_t clusters = 0, free_clusters = 0;
  std::string label(11, ' ');
  int media = 0;
  // The script is empty: the work is done in the lambda, whose reference captures carry the
  // timings and the last round's figures out to the report.
  cv3::RunHeadless(
      cv3::Script{},
      [&](cv3::Machine& m) {
        for (int i = 0; i < kRuns; ++i) {
          const auto start = std::chrono::steady_clock::now();
          std::string drive = "A";
          std::uint32_t sectors = 0, bytes = 0;
          cv3::DiskClusters(m, drive, clusters, sectors, bytes, free_clusters);
          // The previous round cut the label to its reported length, so it is filled out to 11
          // blanks again, the size of a FAT volume label.
          label.assign(11, ' ');
          std::int16_t length = 0, error = 0;
          cv3::VolumeLabel(m, drive, label, length, error);
          label.resize(static_cast<std::size_t>(length));
          media = cv3::AllocationMediaByte(m, 1);
          ms.push_back(
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                  .count());
        }
      },
      options);
  fs::remove_all(dir);
  // Sorting puts the median at index 30 / 2 = 15, the upper of the two middle values, and the
  // worst at the back. The budget is only printed, so a slow run also exits with 0.
  std::sort(ms.begin(), ms.end());
  std::printf(
      "fat_probe: Drive screen disk work on a 2 GB FAT32 image (%llu clusters, %llu free, label "
      "\"%s\", media %02X): median %.2f ms, worst %.2f ms over %d runs (budget 50 ms)\n",
      static_cast<unsigned long long>(clusters), static_cast<unsigned long long>(free_clusters),
      label.c_str(), media, ms[ms.size() / 2], ms.back(), kRuns);
  return 0;
}
