// Files of the suite that are not what they should be: a FIFO in a file's
// place never blocks a read, and nonsense in them reads as no setting.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

#include "platform/disks/dosdrives.h"
#include "platform/disks/drivetable.h"
#include "platform/pc/clock.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

class HostileFiles : public ::testing::Test {
 protected:
  // Runs read with a FIFO at path. A read that blocks in open() is let go by
  // a writer after five seconds, so the test fails instead of hanging.
  template <typename Read>
  void ExpectNoBlock(const fs::path& path, Read read) {
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    auto done = std::async(std::launch::async, read);
    if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
      const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
      done.wait();
      ADD_FAILURE() << path << " blocked in open()";
    }
  }

  TempFolder temp_{"cv3-hostile"};
  const fs::path dir_ = temp_.path();
};

TEST_F(HostileFiles, AFifoAsTheClockFileIsNoOffset) {
  const fs::path file = dir_ / "cv3clock.cfg";
  std::int64_t offset = -1;
  ExpectNoBlock(file, [&] { offset = LoadClockOffset(file); });
  EXPECT_EQ(offset, 0);
}

TEST_F(HostileFiles, AFifoAsTheDriveTableIsNoTable) {
  const fs::path table = dir_ / "drives.cfg";
  std::string c_root;
  ExpectNoBlock(table, [&] {
    DosDrives drives(dir_.native(), table.native(), "");
    if (const DosDrive* c = drives.Drive('C')) c_root = c->path;
  });
  // Without a table, drive C: is the suite root.
  EXPECT_EQ(fs::path(c_root), dir_);
}

TEST(ClockOffsetText, OnlyOneWholeNumberWithinRangeIsAnOffset) {
  const struct {
    const char* text;
    std::int64_t offset;
  } cases[] = {
      {"86400000\n", 86400000},
      {"-3600000\r\n", -3600000},
      {"  +5 \n", 5},
      {"", 0},
      {"-", 0},
      {"12abc", 0},
      {"1 2", 0},
      {"0x10", 0},
      {"\x1b]2;PWNED\x07", 0},
      {"99999999999999999999999999", 0},   // would overflow 64 bits
      {"31622400000000", 31622400000000},  // 1000 years of 366 days
      {"31622400000001", 0},
      {"-31622400000001", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseClockOffset(c.text), c.offset);
  }
  EXPECT_EQ(kMaxClockOffsetMs, 31622400000000);
}

TEST(DriveTableText, TheLabelGoesOnTheDrivesFirstLineAndNothingElseChanges) {
  const std::string table =
      "# drives\r\n"
      "c: dir /srv/c label=OLD\r\n"
      "nonsense ../../..\n"
      "C: dir /elsewhere\n"
      "D: image ../d.img ro";
  const std::optional<std::string> set = TableWithLabel(table, 'C', "NEW ONE");
  ASSERT_TRUE(set);
  EXPECT_EQ(*set,
            "# drives\r\n"
            "c: dir /srv/c label=\"NEW ONE\"\r\n"
            "nonsense ../../..\n"
            "C: dir /elsewhere\n"
            "D: image ../d.img ro");
  const std::optional<std::string> d = TableWithLabel(table, 'd', "X");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->substr(d->rfind('\n') + 1), "D: image ../d.img ro label=\"X\"");
  EXPECT_FALSE(TableWithLabel(table, 'E', "X"));
  // A folder whose name holds " label=", or ends in a CR: its path survives
  // a label and the label's removal.
  for (const std::string path : {"/srv/my label=files", "/srv/cr\r"}) {
    for (const char* label : {"WORK", ""}) {
      SCOPED_TRACE(path + " " + label);
      const std::optional<std::string> once =
          TableWithLabel("E: dir " + path + " label=OLD\n", 'E', "FIRST");
      ASSERT_TRUE(once);
      const std::optional<std::string> twice = TableWithLabel(*once, 'E', label);
      ASSERT_TRUE(twice);
      std::string_view first(*twice);
      first = first.substr(0, first.find('\n'));
      const std::optional<TableLine> line = ParseTableLine(first);
      ASSERT_TRUE(line);
      EXPECT_EQ(line->path, path);
      EXPECT_EQ(line->label, label);
    }
  }
  EXPECT_FALSE(TableWithLabel("", 'C', "X"));
}

}  // namespace
}  // namespace cv3
