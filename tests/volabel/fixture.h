// What the volume label tests share: a folder of drives with a table of
// their own, FAT images made by mkfs.fat, the peer tools that check them,
// and a headless run of the program that keeps what the screen held during
// each timed wait and the machine's state at the end.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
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

#include "platform/headless.h"
#include "platform/printer.h"
#include "platform/speaker.h"
#include "toolkit/machine.h"

namespace cv3::volabel_test {

namespace fs = std::filesystem;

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

// A peer tool's exit status and standard output (standard error is dropped:
// fatlabel warns about lower-case labels there). Started with an argument
// vector, never a shell.
struct ToolResult {
  int status = -1;
  std::string out;
};

inline ToolResult Tool(const std::vector<std::string>& argv) {
  ToolResult r;
  int fds[2];
  if (::pipe(fds) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    const int null_fd = ::open("/dev/null", O_WRONLY);
    if (null_fd >= 0) ::dup2(null_fd, 2);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

// The tools live in /usr/sbin, which a user's PATH may lack.
inline std::string SbinTool(const std::string& name) {
  for (const char* dir : {"/usr/sbin/", "/sbin/", "/usr/bin/"}) {
    if (::access((std::string(dir) + name).c_str(), X_OK) == 0) return std::string(dir) + name;
  }
  return {};
}

inline bool HaveFatTools() {
  return !SbinTool("mkfs.fat").empty() && !SbinTool("fatlabel").empty() &&
         !SbinTool("fsck.fat").empty();
}

// A FAT image of the given type; label empty: none.
inline bool MakeFatImage(const fs::path& image, int fat_bits, const std::string& label) {
  const char* kib = fat_bits == 12 ? "1440" : fat_bits == 16 ? "16384" : "66000";
  std::vector<std::string> argv = {SbinTool("mkfs.fat"), "-C", "-F", std::to_string(fat_bits)};
  if (fat_bits == 32) argv.insert(argv.end(), {"-s", "1"});
  if (!label.empty()) argv.insert(argv.end(), {"-n", label});
  argv.insert(argv.end(), {image.native(), kib});
  std::error_code ec;
  fs::remove(image, ec);
  return Tool(argv).status == 0;
}

// The label fatlabel reads, without its line end and trailing blanks.
inline std::string FatLabel(const fs::path& image) {
  std::string out = Tool({SbinTool("fatlabel"), image.native()}).out;
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

inline int FsckStatus(const fs::path& image) {
  return Tool({SbinTool("fsck.fat"), "-n", image.native()}).status;
}

// A folder for the drives; removed at the end.
class TempFolder {
 public:
  TempFolder() {
    std::string tmpl = (fs::temp_directory_path() / "cv3-volabel-XXXXXX").native();
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A display that keeps the screen shown at every timed wait: the messages
// held for two seconds are wiped before the run ends.
class RecordingDisplay final : public Display {
 public:
  RecordingDisplay(VirtualClock& clock, Script script)
      : clock_(clock), inner_(clock, std::move(script)) {}
  void Present(const Screen& screen) override { inner_.Present(screen); }
  void Wait(std::int64_t deadline_ms, WaitKind kind, std::vector<InputEvent>& out) override {
    if (deadline_ms > clock_.MonotonicMs()) held.push_back(inner_.shown);
    inner_.Wait(deadline_ms, kind, out);
  }
  bool CanShowRows(int rows) override { return inner_.CanShowRows(rows); }

  std::vector<Screen> held;

 private:
  VirtualClock& clock_;
  HeadlessDisplay inner_;
};

struct LabelRun {
  Screen screen;             // at the end
  std::vector<Screen> held;  // during each timed wait
  ProgramEnd end;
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
  VirtualClock clock(DateTime{1992, 1, 5, 10, 0, 0, 0});
  RecordingDisplay display(clock, std::move(script));
  RecordingSpeaker speaker;
  MemoryPrinter printer;
  Pc pc(display, clock, speaker, printer);
  Machine m(pc, {}, root.native(), DosDrives(root.native(), table.native(), ""));
  PaintRow(pc.screen, 1, kTopRow);
  PaintRow(pc.screen, 25, kBottomRow);
  if (setup) setup(m);
  LabelRun run;
  try {
    body(m);
    run.end = ProgramEnd{ProgramEnd::Kind::kExit, 0, {}, {}};
  } catch (const ProgramEnd& e) {
    run.end = e;
  }
  run.screen = pc.screen;
  run.held = display.held;
  run.elapsed_ms = clock.MonotonicMs();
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
