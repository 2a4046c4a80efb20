// The suite's two settings files with any bytes in them, through the real
// readers and a file on disk. cv3.cfg: its first line is the install drive,
// and a program path made from it resolves only inside the suite's drive.
// cv3clock.cfg: an offset within its range, or none, that reads back.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "frame/startup.h"
#include "fuzz/check.h"
#include "platform/disks/dosdrives.h"
#include "platform/pc/clock.h"
#include "toolkit/headless_run.h"

namespace {

namespace fs = std::filesystem;

// A suite root made once for the run: the programs' folder, and links that
// lead out of the drive and within it.
const fs::path& Root() {
  static const fs::path root = [] {
    // fuzz/run points TMPDIR at a tmpfs where there is one: a file
    // rewritten on ext4 is flushed to the disk at every close.
    const fs::path base = fs::temp_directory_path();
    std::string tmpl = (base / "cv3-config-fuzz-XXXXXX").native();
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    const fs::path r = fs::canonical(tmpl);
    fs::create_directories(r / "corv310" / "help");
    std::ofstream(r / "corv310" / "cv3rc") << "x";
    fs::create_directory_symlink("/", r / "out");
    fs::create_directory_symlink("corv310", r / "in");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(Root(), ec);
    });
    return r;
  }();
  return root;
}

void Write(const fs::path& file, std::string_view text) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool Inside(const fs::path& host, const fs::path& root) {
  const fs::path real = fs::weakly_canonical(host);
  const auto [end, _] = std::mismatch(root.begin(), root.end(), real.begin(), real.end());
  return end == root.end();
}

void InstallDrive(std::string_view text) {
  const fs::path& root = Root();
  Write(root / "cv3.cfg", text);
  std::string drive;
  bool read = false;
  cv3::HeadlessOptions o;
  o.root = root.native();
  o.drives_file = (root / "no-drives.cfg").native();
  const cv3::HeadlessResult r = cv3::RunHeadless(
      cv3::Script(),
      [&](cv3::Machine& m) {
        drive = cv3::ReadInstallDrive(m);
        read = true;
        for (const char* tail : {"\\corv310\\cv3rc", ":\\corv310\\cv3rc", "", "\\..\\..\\out"}) {
          const cv3::DosPath p = m.drives.Resolve(drive + tail, true);
          if (p.ok()) FUZZ_CHECK(Inside(p.host, root));
        }
      },
      o);
  // Only a file with no line at all is the end-of-file fault.
  FUZZ_CHECK(read == !text.empty());
  if (!read) {
    FUZZ_CHECK(r.end.kind == cv3::RunEnd::Kind::kFault);
    return;
  }
  FUZZ_CHECK(drive.find_first_of("\r\n") == std::string::npos);
  FUZZ_CHECK(text.substr(0, drive.size()) == drive);
}

void ClockOffset(std::string_view text) {
  const fs::path file = Root() / "cv3clock.cfg";
  Write(file, text);
  const std::int64_t parsed = cv3::ParseClockOffset(text);
  FUZZ_CHECK(parsed >= -cv3::kMaxClockOffsetMs && parsed <= cv3::kMaxClockOffsetMs);
  FUZZ_CHECK(cv3::LoadClockOffset(file.native()) == (text.size() <= 64 ? parsed : 0));
  FUZZ_CHECK(cv3::ParseClockOffset(std::to_string(parsed)) == parsed);
  // Every date the offset gives has a year of four digits.
  cv3::HostClock clock;
  clock.offset_ms = parsed;
  const cv3::DateTime now = clock.Now();
  FUZZ_CHECK(now.year >= 1000 && now.year <= 9999);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] & 1) {
    ClockOffset(text);
  } else {
    InstallDrive(text);
  }
  return 0;
}
