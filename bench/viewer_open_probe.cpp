// The viewer on a 5 GiB file without line breaks (sparse, so it costs no
// disk): the time from ViewTextFile's call to its first screen, waiting for a
// key. The reading stops at the byte bound of the first line. Budget: 50 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "services/util_viewer.h"
#include "toolkit/headless_run.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

}  // namespace

int main() {
  std::string tmpl = (fs::temp_directory_path() / "cv3-viewer-probe-XXXXXX").native();
  if (!::mkdtemp(tmpl.data())) return 1;
  const fs::path dir = tmpl;
  const fs::path big = dir / "big.img";
  std::ofstream(big, std::ios::binary).put('A');
  std::error_code ec;
  fs::resize_file(big, 5ull << 30, ec);
  if (ec) {
    std::printf("viewer_open_probe: skipped (no 5 GiB sparse file here: %s)\n",
                ec.message().c_str());
    fs::remove_all(dir);
    return 0;
  }

  constexpr int kRuns = 30;
  std::vector<double> ms;
  std::int16_t count = 0;
  for (int i = 0; i < kRuns; ++i) {
    Clock::time_point start, shown;
    cv3::HeadlessOptions o;
    o.root = dir.native();
    // Called when the viewer first waits for a key: its first screen stands.
    o.more_input = [&](cv3::Script&) {
      if (shown == Clock::time_point{}) shown = Clock::now();
      return false;
    };
    cv3::RunHeadless(
        cv3::Script{},
        [&](cv3::Machine& m) {
          start = Clock::now();
          // File List's call.
          cv3::ViewTextFile(m, "C:\\big.img", 500, 2, 1, 14, 14, 1, 5, count, 20, 76, "", 0);
        },
        o);
    ms.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
  }
  fs::remove_all(dir);
  std::sort(ms.begin(), ms.end());
  std::printf(
      "viewer_open_probe: a 5 GiB file without line breaks to the viewer's first screen (count "
      "%d): median %.3f ms, worst %.3f ms over %d runs (budget 50 ms)\n",
      count, ms[ms.size() / 2], ms.back(), kRuns);
  return 0;
}
