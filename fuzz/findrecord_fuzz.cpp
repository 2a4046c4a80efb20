// The find-record decoder on any 43 bytes (or any other length): its texts
// keep their widths, and the list's display lines theirs. Then the same bytes
// as the record of a search under way: the next entries come as DOS gives
// them, or the search ends, and the record keeps its size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz/check.h"
#include "services/util_files.h"
#include "toolkit/headless_run.h"

namespace {

namespace fs = std::filesystem;

// A drive with a few entries, made once for the run.
const fs::path& Root() {
  static const fs::path root = [] {
    std::string tmpl = (fs::temp_directory_path() / "cv3-find-fuzz-XXXXXX").native();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    const fs::path r = tmpl;
    fs::create_directories(r / "SUB");
    for (const char* name : {"A.TXT", "B.TXT", "LONGNAME.DAT"}) std::ofstream(r / name) << name;
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return r;
  }();
  return root;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string record(reinterpret_cast<const char*>(data), size);
  const cv3::FindEntry e = cv3::ParseFindRecord(record);
  if (size != cv3::kFindRecordSize) {
    if (size < cv3::kFindRecordSize) FUZZ_CHECK(e.name.empty() && e.date.empty() && e.time.empty());
    return 0;
  }
  FUZZ_CHECK(e.name.size() == 12 && e.name.find('\0') == std::string::npos);
  FUZZ_CHECK(e.date.size() == 10 && e.time.size() == 10);
  const cv3::DirRow row{e.name, e.date, e.time, std::to_string(e.size), "______"};
  for (int layout = 1; layout <= 3; ++layout)
    FUZZ_CHECK(static_cast<int>(cv3::FileListLine(row, layout).size()) ==
               cv3::FileListWidth(layout));

  // The bytes in place of a live search's record, its serial kept or not.
  cv3::HeadlessOptions o;
  o.root = Root().native();
  o.drives_file = (Root() / "no-drives.cfg").native();
  cv3::RunHeadless(
      cv3::Script(),
      [&](cv3::Machine& m) {
        std::string live;
        std::int16_t error = 0;
        cv3::FindFirstEntry(m, "C:\\*.*", 63, live, error);
        FUZZ_CHECK(error == 0 && live.size() == cv3::kFindRecordSize);
        std::string mixed = record;
        if (data[0] & 1) mixed.replace(0, 21, live, 0, 21);
        for (int i = 0; i < 8; ++i) {
          cv3::FindNextEntry(m, mixed, data[0] >> 1, error);
          FUZZ_CHECK(mixed.size() == cv3::kFindRecordSize);
          if (error != 0) {
            FUZZ_CHECK(error == 1);
            break;
          }
          const cv3::FindEntry next = cv3::ParseFindRecord(mixed);
          FUZZ_CHECK(next.name.size() == 12);
        }
      },
      o);
  return 0;
}
