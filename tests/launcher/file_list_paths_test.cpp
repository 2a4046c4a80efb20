// File List's way through folders: ".." leads to the parent however the
// pattern named the folder, host names show under their DOS names, and a
// folder that cannot be read sends the user back to the list it was
// entered from.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "platform/pc/text.h"
#include "suite_root.h"
#include "tests/common/peer_tool.h"
#include "toolkit/headless_run.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

constexpr int kListTop = 4, kListText = 13;
constexpr std::uint8_t kHighlight = 112;

std::string ListLine(const HeadlessResult& r, int line) {
  return r.Text(kListTop + line, kListText, 53);
}

// The names the list shows, from its first line, and the highlighted one.
struct Shown {
  std::vector<std::string> names;
  std::string highlighted;
};

Shown ShownList(const HeadlessResult& r) {
  Shown s;
  for (int line = 1; line <= 15; ++line) {
    const std::string name(Trim(ListLine(r, line).substr(0, 12), " "));
    if (name.empty() || static_cast<unsigned char>(name[0]) >= 0x80) break;  // the frame
    s.names.push_back(name);
    if (r.Attr(kListTop + line, kListText) == kHighlight) s.highlighted = name;
  }
  return s;
}

Script ListOf(const std::string& pattern) {
  return Script().AltPrefixed('u').Key('f').Esc().Type(pattern).Enter();
}

class FileListPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path help = fs::path(root_.path()) / "corv310" / "help";
    std::ofstream(help / "rio.txt", std::ios::binary) << "Rio de Janeiro\r\n";
    std::ofstream(help / "Long Name Notes.txt", std::ios::binary) << "A long name\r\n";
    std::ofstream(help / "Makefile", std::ios::binary) << "upper\r\n";
    std::ofstream(help / "makefile", std::ios::binary) << "lower\r\n";
    // E: is the program folder, so a pattern can name HELP from another
    // drive's current folder.
    table_ = fs::path(root_.path()) / "drives.cfg";
    std::ofstream(table_) << "C: dir " << root_.path() << "\nE: dir " << root_.path()
                          << "/corv310\n";
  }
  HeadlessResult Run(const Script& script, HeadlessOptions o = {}) const {
    o.root = root_.path();
    o.drives_file = table_.native();
    return RunHeadless(script, RunLauncher, o);
  }

  TempSuiteRoot root_;
  fs::path table_;
};

TEST_F(FileListPaths, DotDotLeadsToTheParentWhateverThePattern) {
  struct Case {
    const char* pattern;
    std::vector<std::string> parent;  // what ".." lists
  };
  const std::vector<std::string> corv310 = {"[ Close ]", ".", "..", "HELP"};
  const std::vector<std::string> e_root = {"[ Close ]", "HELP"};
  const Case cases[] = {
      {"C:\\CORV310\\HELP\\*.*", corv310},
      {"corv310\\help\\*.*", corv310},  // relative to C:'s current folder
      {"C:corv310/help/*.*", corv310},  // a drive, and forward slashes
      {"corv310\\help\\..\\help\\*.*", corv310},
      {"./corv310/HELP/../help/*.*", corv310},
      {"E:help\\*.*", e_root},  // relative to E:'s current folder
      {"e:\\HELP\\*.*", e_root},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    const HeadlessResult help = Run(ListOf(c.pattern));
    const Shown in_help = ShownList(help);
    ASSERT_GE(in_help.names.size(), 3u);
    EXPECT_EQ(in_help.names[2], "..");
    Script up = ListOf(c.pattern);
    up.Down().Down().Enter();
    const Shown parent = ShownList(Run(up));
    EXPECT_EQ(parent.names, c.parent);
    EXPECT_EQ(parent.highlighted, "HELP");  // the list opens at the folder left
  }
}

TEST_F(FileListPaths, HostNamesAreListedAndOpenedUnderTheirDosNames) {
  const Script list = ListOf("C:\\CORV310\\HELP\\*.*");
  const Shown help = ShownList(Run(list));
  EXPECT_EQ(help.names, (std::vector<std::string>{"[ Close ]", ".", "..", "LONGNA~1.TXT",
                                                  "MAKEFILE", "MAKEFI~1", "RIO.TXT"}));
  struct Case {
    int downs;
    const char* first_line;
  };
  for (const Case& c : {Case{3, "A long name"}, Case{4, "upper"}, Case{5, "lower"}}) {
    SCOPED_TRACE(c.first_line);
    Script view = list;
    for (int i = 0; i < c.downs; ++i) view.Down();
    view.Enter();
    EXPECT_EQ(Run(view).Text(3, 2, static_cast<int>(std::string(c.first_line).size())),
              c.first_line);
    // Back from the viewer, at the file it showed.
    view.Esc();
    EXPECT_EQ(ShownList(Run(view)).highlighted, help.names[static_cast<std::size_t>(c.downs)]);
  }
  // A pattern with an alias in it finds its file.
  EXPECT_EQ(ShownList(Run(ListOf("C:\\CORV310\\HELP\\LONGNA~1.TXT"))).names,
            (std::vector<std::string>{"[ Close ]", "LONGNA~1.TXT"}));
}

// A folder of a diskette image whose first cluster is off the disk cannot be
// read:
// File List says so and goes back to the list the folder was chosen from.
TEST_F(FileListPaths, AFolderThatCannotBeReadGoesBackToTheList) {
  for (const char* tool : {"mkfs.fat", "mmd"}) {
    if (!peers::Have(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  const fs::path img = fs::path(root_.path()) / "floppy.img";
  ASSERT_TRUE(peers::Ran({"mkfs.fat", "-C", "-F", "12", img, "1440"}));
  ASSERT_TRUE(peers::Ran({"mmd", "-i", img, "::BROKEN", "::GOOD"}));
  {
    // BROKEN's entry in the root points past the volume's clusters.
    std::fstream disk(img, std::ios::in | std::ios::out | std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(disk)), std::istreambuf_iterator<char>());
    const std::size_t at = bytes.find("BROKEN     \x10");
    ASSERT_NE(at, std::string::npos);
    disk.seekp(static_cast<std::streamoff>(at + 26));
    disk.write("\xF0\x0F", 2);
  }
  std::ofstream(table_, std::ios::app) << "A: image " << img.native() << "\n";
  const Script list = ListOf("A:\\*.*");
  ASSERT_EQ(ShownList(Run(list)).names, (std::vector<std::string>{"[ Close ]", "BROKEN", "GOOD"}));

  std::string message;
  int waits = 0;
  HeadlessOptions o;
  Machine* machine = nullptr;
  o.setup = [&](Machine& m) { machine = &m; };
  o.more_input = [&](Script& more) {
    // First the message's wait, then the list's.
    if (++waits > 1 || !machine) return false;
    for (int row = 1; row <= 25; ++row) message += machine->pc.screen.RowText(row) + "\n";
    more.Wait(2500);
    return true;
  };
  Script into = list;
  into.Down().Enter();
  const HeadlessResult r = Run(into, o);
  EXPECT_NE(message.find("This folder cannot be read."), std::string::npos) << message;
  const Shown back = ShownList(r);
  EXPECT_EQ(back.names, (std::vector<std::string>{"[ Close ]", "BROKEN", "GOOD"}));
  EXPECT_EQ(back.highlighted, "BROKEN");

  // The good folder is entered as before.
  Script good = list;
  good.Down().Down().Enter();
  EXPECT_EQ(ShownList(Run(good)).names, (std::vector<std::string>{"[ Close ]", ".", ".."}));
}

}  // namespace
}  // namespace cv3
