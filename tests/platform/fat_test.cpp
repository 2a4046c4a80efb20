// The FAT reader and label writer, checked against the real tools on images
// they make: mkfs.fat, fsck.fat, minfo, mlabel, fatlabel, blkid.
#include "platform/disks/fat.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "platform/disks/drive_image.h"
#include "tests/common/peer_tool.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using peers::Have;
using peers::ToolRun;

ToolRun Sh(const std::vector<std::string>& argv) { return peers::Run(argv); }

#define REQUIRE_TOOLS(...)                                      \
  for (const char* tool : {__VA_ARGS__}) {                      \
    if (!Have(tool))                                            \
      GTEST_SKIP() << tool                                      \
                   << " is not installed (Debian: dosfstools, " \
                      "mtools, util-linux)";                    \
  }

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::uint8_t> bytes(fs::file_size(p));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::vector<std::uint8_t> ReadHead(const fs::path& p, std::size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::uint8_t> bytes(n);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(n));
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  return bytes;
}

void WriteBytes(const fs::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

// The rest of the line after the first `key` in the text; "?" when absent.
std::string After(const std::string& text, const std::string& key) {
  const std::size_t at = text.find(key);
  if (at == std::string::npos) return "?";
  const std::size_t from = at + key.size();
  return text.substr(from, text.find('\n', from) - from);
}

// fsck.fat's summary "NAME: F files, USED/TOTAL clusters".
void Clusters(const std::string& fsck, std::uint64_t& used, std::uint64_t& total) {
  const std::size_t end = fsck.rfind(" clusters");
  const std::size_t slash = fsck.rfind('/', end);
  const std::size_t start = fsck.rfind(' ', slash);
  ASSERT_TRUE(end != std::string::npos && slash != std::string::npos) << fsck;
  used = std::stoull(fsck.substr(start + 1, slash - start - 1));
  total = std::stoull(fsck.substr(slash + 1, end - slash - 1));
}

// A root-directory entry of an ordinary file.
void FileEntry(std::uint8_t* e, std::uint32_t n) {
  std::string name = "F" + std::to_string(n);
  name.resize(8, ' ');
  name += "TXT";
  std::copy(name.begin(), name.end(), e);
  e[11] = 0x20;
}

std::string TrimRight(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\n')) s.pop_back();
  return s;
}

// The peers' view of an image.
struct PeerView {
  std::uint64_t total = 0, used = 0;
  int media = -1, sector = -1, cluster = -1;
  std::string mlabel, fatlabel, blkid, blkid_boot;
};

PeerView Peers(const fs::path& img) {
  PeerView v;
  const ToolRun fsck = Sh({"fsck.fat", "-n", img});
  EXPECT_EQ(fsck.status, 0) << fsck.out;
  Clusters(fsck.out, v.used, v.total);
  const ToolRun minfo = Sh({"minfo", "-i", img, "::"});
  v.media = std::stoi(After(minfo.out, "media descriptor byte: 0x"), nullptr, 16);
  v.sector = std::stoi(After(minfo.out, "sector size: "));
  v.cluster = std::stoi(After(minfo.out, "cluster size: "));
  const ToolRun ml = Sh({"mlabel", "-s", "-i", img, "::"});
  v.mlabel = ml.out.find("has no label") != std::string::npos
                 ? ""
                 : TrimRight(After(ml.out, "Volume label is "));
  v.fatlabel = TrimRight(Sh({"fatlabel", img}).out);
  v.blkid = TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL", img}).out);
  v.blkid_boot = TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL_FATBOOT", img}).out);
  return v;
}

class FatImages : public ::testing::Test {
 protected:
  // Drives A: (the image) and C: (the folder) from a table of the test's own.
  DosDrives Drives(const fs::path& img, const std::string& flags = "") const {
    std::ofstream(dir_ / "drives.cfg") << "A: image " << img.native() << flags << "\n"
                                       << "C: dir " << dir_.native() << "\n";
    return DosDrives(dir_.native(), (dir_ / "drives.cfg").native(), "");
  }

  // A file of the given size with varied bytes, copied onto the image.
  void Fill(const fs::path& img, const std::string& name, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    std::mt19937 rng(static_cast<unsigned>(size));
    for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
    WriteBytes(dir_ / name, bytes);
    const ToolRun r = Sh({"mcopy", "-i", img, dir_ / name, "::" + name});
    ASSERT_EQ(r.status, 0) << r.out;
  }

  TempFolder temp_{"cv3-fat"};
  const fs::path dir_ = temp_.path();
};

TEST_F(FatImages, GeometryMediaAndLabelAgreeWithThePeers) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "minfo", "mlabel", "mcopy", "fatlabel", "blkid");
  struct Case {
    const char* name;
    std::vector<std::string> mkfs;  // options before the image and its size in KB
    int kb;
    std::uint64_t clusters;  // what the format is known to hold (0: as the peers say)
    int media;
    std::size_t fill;  // bytes copied onto it
  };
  const Case cases[] = {
      {"fat12-1440", {}, 1440, 2847, 0xF0, 0},
      {"fat12-1440-filled", {"-n", "FLOPPY"}, 1440, 2847, 0xF0, 700000},
      {"fat12-720", {}, 720, 713, 0xF9, 0},
      {"fat12-720-full", {"-n", "FULL"}, 720, 713, 0xF9, 713 * 1024},
      {"fat16", {"-F", "16", "-n", "DATA16"}, 20000, 9971, 0xF8, 0},
      {"fat16-filled", {"-F", "16", "-n", "MY DATA"}, 20000, 0, 0xF8, 3000000},
      {"fat32", {"-F", "32", "-n", "BIG VOLUME"}, 66000, 129936, 0xF8, 0},
      {"fat32-filled", {"-F", "32", "-s", "2"}, 140000, 0, 0xF8, 5000000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path img = dir_ / (std::string(c.name) + ".img");
    std::vector<std::string> mkfs = {"mkfs.fat"};
    mkfs.insert(mkfs.end(), c.mkfs.begin(), c.mkfs.end());
    mkfs.insert(mkfs.end(), {"-C", img, std::to_string(c.kb)});
    const ToolRun mk = Sh(mkfs);
    ASSERT_EQ(mk.status, 0) << mk.out;
    if (c.fill) Fill(img, "DATA.BIN", c.fill);
    const PeerView peers = Peers(img);
    if (c.clusters) {
      EXPECT_EQ(peers.total, c.clusters);
    }

    const DosDrives drives = Drives(img);
    const DosDrive* a = drives.Drive('A');
    ASSERT_NE(a, nullptr);
    DiskGeometry g;
    ASSERT_EQ(a->Geometry(g), DriveResult::kOk);
    EXPECT_EQ(g.total_clusters, peers.total);
    EXPECT_EQ(g.free_clusters, peers.total - peers.used);
    EXPECT_EQ(static_cast<int>(g.bytes_per_sector), peers.sector);
    EXPECT_EQ(static_cast<int>(g.sectors_per_cluster), peers.cluster);
    std::uint8_t media = 0;
    ASSERT_EQ(a->MediaByte(media), DriveResult::kOk);
    EXPECT_EQ(media, c.media);
    EXPECT_EQ(media, peers.media);
    std::optional<std::string> label;
    ASSERT_EQ(a->ReadLabel(label), DriveResult::kOk);
    EXPECT_EQ(label.value_or(""), peers.mlabel);
    EXPECT_EQ(label.value_or(""), peers.blkid);
  }
}

TEST_F(FatImages, LabelChangesLeaveTheVolumeCleanAndEveryPeerAgrees) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "minfo", "mlabel", "mcopy", "mdel", "fatlabel", "blkid");
  const DateTime now{2024, 3, 9, 14, 25, 42, 0};
  struct Type {
    const char* name;
    const char* mkfs;
    int kb;
  };
  for (const Type& t : {Type{"fat12", "", 1440}, Type{"fat16", "-F 16", 20000},
                        Type{"fat32", "-F 32 -s 1", 34000}}) {
    SCOPED_TRACE(t.name);
    const fs::path img = dir_ / (std::string(t.name) + ".img");
    std::vector<std::string> mkfs = {"mkfs.fat"};
    peers::AddWords(mkfs, t.mkfs);
    mkfs.insert(mkfs.end(), {"-C", img, std::to_string(t.kb)});
    ASSERT_EQ(Sh(mkfs).status, 0);
    // The first root entry is a deleted file: a new label takes that slot.
    Fill(img, "GONE.TXT", 3000);
    ASSERT_EQ(Sh({"mdel", "-i", img, "::GONE.TXT"}).status, 0);
    Fill(img, "KEEP.BIN", 40000);
    Fill(img, "KEEP2.BIN", 1234);
    DosDrives drives = Drives(img);

    // Labels as the label program passes them: the 11 characters, padded.
    for (const char* label :
         {"work disk  ", "ABCDEFGHIJK", "", "", "NEW        ", "X          ", "ABCDEFGH IJ", ""}) {
      SCOPED_TRACE(std::string("label '") + label + "'");
      ASSERT_EQ(drives.SetLabel('A', label, now), DriveResult::kOk);
      const std::string want = TrimRight(label);
      const PeerView peers = Peers(img);
      EXPECT_EQ(peers.mlabel, want);
      EXPECT_EQ(peers.blkid, want);
      EXPECT_EQ(peers.blkid_boot, want);
      EXPECT_EQ(peers.fatlabel, want);
      std::optional<std::string> read;
      ASSERT_EQ(drives.Drive('A')->ReadLabel(read), DriveResult::kOk);
      EXPECT_EQ(read.value_or(""), want);
      const std::vector<std::uint8_t> bytes = ReadBytes(img);
      if (std::string(t.name) == "fat32") {
        // The backup boot sector (sector 6) stays equal to the boot sector.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 512, bytes.begin() + 6 * 512));
      }
    }
    // The files are untouched.
    for (const char* name : {"KEEP.BIN", "KEEP2.BIN"}) {
      const fs::path back = dir_ / (std::string(name) + ".back");
      ASSERT_EQ(Sh({"mcopy", "-i", img, std::string("::") + name, back}).status, 0);
      EXPECT_EQ(ReadBytes(back), ReadBytes(dir_ / name)) << name;
    }
  }
}

TEST_F(FatImages, ANewLabelTakesTheFirstFreeEntryAndTheClock) {
  REQUIRE_TOOLS("mkfs.fat", "mcopy", "mdel", "fsck.fat");
  const fs::path img = dir_ / "a.img";
  ASSERT_EQ(Sh({"mkfs.fat", "-C", img, "1440"}).status, 0);
  Fill(img, "GONE.TXT", 100);
  Fill(img, "KEEP.TXT", 100);
  ASSERT_EQ(Sh({"mdel", "-i", img, "::GONE.TXT"}).status, 0);
  MemoryIo io(ReadBytes(img));
  FatVolume v;
  ASSERT_EQ(ReadFatVolume(io, v), DriveResult::kOk);
  ASSERT_EQ(io.bytes[v.root_offset], 0xE5);
  ASSERT_EQ(WriteFatLabel(io, v, "ABC", DateTime{2024, 3, 9, 14, 25, 42, 0}), DriveResult::kOk);
  const std::uint8_t* e = &io.bytes[v.root_offset];
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 11), "ABC        ");
  EXPECT_EQ(e[11], 0x08);
  EXPECT_EQ(e[22] | e[23] << 8, 14 << 11 | 25 << 5 | 21);
  EXPECT_EQ(e[24] | e[25] << 8, (2024 - 1980) << 9 | 3 << 5 | 9);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&io.bytes[v.label_field]), 11),
            "ABC        ");
  WriteBytes(img, io.bytes);
  const ToolRun fsck = Sh({"fsck.fat", "-n", img});
  EXPECT_EQ(fsck.status, 0) << fsck.out;

  // A label written elsewhere whose first byte is E5h is stored as 05h, and
  // reads as E5h.
  io.bytes[v.root_offset] = 0x05;
  std::optional<std::string> label;
  ASSERT_EQ(ReadFatLabel(io, v, label), DriveResult::kOk);
  EXPECT_EQ(label,
            "\xE5"
            "BC        ");
}

TEST_F(FatImages, RefusedNamesAndFullRootDirectoriesChangeNothing) {
  REQUIRE_TOOLS("mkfs.fat");
  const fs::path img = dir_ / "a.img";
  ASSERT_EQ(Sh({"mkfs.fat", "-n", "OLD", "-C", img, "720"}).status, 0);
  const std::vector<std::uint8_t> original = ReadBytes(img);
  MemoryIo io(original);
  FatVolume v;
  ASSERT_EQ(ReadFatVolume(io, v), DriveResult::kOk);
  // Bytes above 127 among them: fsck.fat reads them as invalid and a repair
  // deletes the label.
  for (const char* bad : {"A.B",
                          "*",
                          "WHAT?",
                          "A\"B",
                          "A/B",
                          "A\\B",
                          "A:B",
                          "A;B",
                          "A|B",
                          "A+B",
                          "A,B",
                          "A=B",
                          "A<B",
                          "A>B",
                          "[AB]",
                          "\tAB",
                          " AB",
                          "TWELVE CHARS",
                          "\xE5"
                          "BC",
                          "CAF\x82",
                          "\xFF",
                          "A\x80Z"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(WriteFatLabel(io, v, bad, {}), DriveResult::kRefused);
  }
  EXPECT_EQ(io.bytes, original);

  // 112 root entries, every one a file: no room for a label once OLD is gone.
  ASSERT_EQ(WriteFatLabel(io, v, "", {}), DriveResult::kOk);
  for (std::uint32_t i = 0; i < v.root_entries; ++i) {
    FileEntry(&io.bytes[v.root_offset + i * 32], i);
  }
  const std::vector<std::uint8_t> full = io.bytes;
  EXPECT_EQ(WriteFatLabel(io, v, "NEW", {}), DriveResult::kRefused);
  EXPECT_EQ(io.bytes, full);
}

TEST_F(FatImages, AFat32RootChainThatLoopsOrLeavesTheVolumeEndsTheWalk) {
  REQUIRE_TOOLS("mkfs.fat");
  const fs::path img = dir_ / "a.img";
  ASSERT_EQ(Sh({"mkfs.fat", "-F", "32", "-s", "1", "-C", img, "34000"}).status, 0);
  MemoryIo io(ReadBytes(img));
  FatVolume v;
  ASSERT_EQ(ReadFatVolume(io, v), DriveResult::kOk);
  ASSERT_EQ(v.type, FatType::kFat32);
  const std::uint64_t root = v.data_offset + (v.root_cluster - 2) * v.ClusterBytes();
  for (std::uint32_t i = 0; i < v.ClusterBytes() / 32; ++i) {
    FileEntry(&io.bytes[root + i * 32], i);
  }
  for (const std::uint32_t next : {v.root_cluster, 0x0FFFFFF0u, 1u}) {
    SCOPED_TRACE(next);
    std::uint8_t* entry = &io.bytes[v.fat_offset + v.root_cluster * 4];
    for (int i = 0; i < 4; ++i) entry[i] = static_cast<std::uint8_t>(next >> (8 * i));
    std::optional<std::string> label = "unchanged";
    EXPECT_EQ(ReadFatLabel(io, v, label), DriveResult::kOk);
    EXPECT_EQ(label, std::nullopt);
    EXPECT_EQ(WriteFatLabel(io, v, "NEW", {}), DriveResult::kRefused);
  }
}

TEST_F(FatImages, DiskErrorsBecomeTheirCriticalErrorCodes) {
  REQUIRE_TOOLS("mkfs.fat");
  const fs::path good = dir_ / "good.img";
  ASSERT_EQ(Sh({"mkfs.fat", "-n", "KEEP", "-C", good, "1440"}).status, 0);
  const std::vector<std::uint8_t> bytes = ReadBytes(good);
  WriteBytes(dir_ / "truncated.img", {bytes.begin(), bytes.begin() + 1024});
  WriteBytes(dir_ / "short.img", {bytes.begin(), bytes.begin() + 300});
  std::ofstream(dir_ / "text.img") << std::string(4096, 'x');
  ASSERT_EQ(::mkfifo((dir_ / "fifo.img").c_str(), 0600), 0);
  fs::create_directory(dir_ / "folder.img");

  struct Case {
    const char* image;
    DriveResult geometry;
    DriveResult label;
  };
  const Case cases[] = {
      {"missing.img", DriveResult::kNotReady, DriveResult::kNotReady},
      {"fifo.img", DriveResult::kNotReady, DriveResult::kNotReady},  // and no hang
      {"folder.img", DriveResult::kNotReady, DriveResult::kNotReady},
      {"text.img", DriveResult::kUnknownMedia, DriveResult::kUnknownMedia},
      {"truncated.img", DriveResult::kReadFault, DriveResult::kReadFault},
      {"short.img", DriveResult::kReadFault, DriveResult::kReadFault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    DosDrives drives = Drives(dir_ / c.image);
    const DosDrive* a = drives.Drive('A');
    ASSERT_NE(a, nullptr);  // a drive without a readable medium is still a drive
    EXPECT_TRUE(drives.SelectDrive('A'));
    DiskGeometry g;
    EXPECT_EQ(a->Geometry(g), c.geometry);
    EXPECT_EQ(g.total_clusters, 0u);
    std::optional<std::string> label;
    EXPECT_EQ(a->ReadLabel(label), c.label);
    EXPECT_EQ(drives.SetLabel('A', "NEW", {}), c.label);
  }
  // Their DOS codes (21, 26, 30) are the services' table's: util_dos_test.

  // Write-protected: an image without write permission, and a drive marked ro.
  fs::permissions(good, fs::perms::owner_read | fs::perms::group_read);
  EXPECT_EQ(Drives(good).SetLabel('A', "NEW", {}), DriveResult::kWriteProtected);
  fs::permissions(good, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(Drives(good, " ro").SetLabel('A', "NEW", {}), DriveResult::kWriteProtected);
  EXPECT_EQ(ReadBytes(good), bytes);
  EXPECT_EQ(Drives(good).SetLabel('Q', "NEW", {}), DriveResult::kInvalidDrive);
}

// The reader must stand any bytes: a boot sector whose fields are each
// pushed to their edges is refused or read within the buffer, never past it.
TEST(FatBootSector, FieldsAtTheirEdgesAreRefusedOrReadSafely) {
  std::vector<std::uint8_t> base(512, 0);
  base[0] = 0xEB;
  base[11] = 0x00, base[12] = 0x02;  // 512 bytes a sector
  base[13] = 1;
  base[14] = 1;
  base[16] = 2;
  base[17] = 224;
  base[19] = 0x40, base[20] = 0x0B;  // 2880 sectors
  base[21] = 0xF0;
  base[22] = 9;
  const std::optional<FatVolume> ok = ParseBootSector(base);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->type, FatType::kFat12);
  EXPECT_EQ(ok->cluster_count, 2847u);
  EXPECT_EQ(ok->root_offset, 19u * 512);
  EXPECT_EQ(ok->label_field, 0u);  // no extended signature, no label field

  struct Edit {
    const char* what;
    std::size_t at;
    std::uint8_t value;
  };
  for (const Edit& e :
       {Edit{"no jump", 0, 0x00}, Edit{"sector 256", 12, 0x01}, Edit{"sector 768", 12, 0x03},
        Edit{"no sectors a cluster", 13, 0}, Edit{"3 sectors a cluster", 13, 3},
        Edit{"no reserved", 14, 0}, Edit{"no FATs", 16, 0}, Edit{"media F5", 21, 0xF5},
        Edit{"no FAT", 22, 0}, Edit{"FAT too small", 22, 1}, Edit{"no root", 17, 0},
        Edit{"no sectors", 19, 0}, Edit{"FAT12 with FAT32 sizes", 22, 0}}) {
    SCOPED_TRACE(e.what);
    std::vector<std::uint8_t> s = base;
    s[e.at] = e.value;
    if (std::string(e.what) == "no root") s[18] = 0;
    if (std::string(e.what) == "no sectors") s[20] = 0;
    if (std::string(e.what) == "FAT12 with FAT32 sizes") s[36] = 9;
    EXPECT_FALSE(ParseBootSector(s));
  }
  EXPECT_FALSE(ParseBootSector(std::span(base).first(511)));
}

TEST_F(FatImages, ThreeHundredRandomChangesOnEachTypeStayCleanForThePeers) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "minfo", "mlabel", "mcopy", "fatlabel", "blkid");
  // Every character a label may hold, lower case and blanks among them.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 abcxyz!#$%&'()-@^_`{}~";
  struct Type {
    const char* name;
    const char* mkfs;
    int kb;
  };
  for (const Type& t : {Type{"fat12", "", 720}, Type{"fat16", "-F 16", 20000},
                        Type{"fat32", "-F 32 -s 1", 34000}}) {
    SCOPED_TRACE(t.name);
    const fs::path img = dir_ / (std::string(t.name) + ".img");
    std::vector<std::string> mkfs = {"mkfs.fat"};
    peers::AddWords(mkfs, t.mkfs);
    mkfs.insert(mkfs.end(), {"-C", img, std::to_string(t.kb)});
    ASSERT_EQ(Sh(mkfs).status, 0);
    Fill(img, "FILE1.BIN", 5000);
    Fill(img, "FILE2.BIN", 70000);
    DosDrives drives = Drives(img);
    std::mt19937 rng(2024);
    int created = 0, renamed = 0, removed = 0, kept_none = 0;
    std::string current;
    for (int i = 1; i <= 300; ++i) {
      std::string label;
      if (rng() % 5 != 0) {
        label.resize(1 + rng() % 11);
        for (char& c : label) c = alphabet[rng() % alphabet.size()];
        if (label[0] == ' ') label[0] = 'Q';
        label.resize(11, ' ');
      }
      (label.empty() ? (current.empty() ? kept_none : removed)
                     : (current.empty() ? created : renamed))++;
      SCOPED_TRACE(i);
      SCOPED_TRACE("'" + label + "'");
      ASSERT_EQ(drives.SetLabel('A', label, {}), DriveResult::kOk);
      current = TrimRight(label);
      std::optional<std::string> read;
      ASSERT_EQ(drives.Drive('A')->ReadLabel(read), DriveResult::kOk);
      ASSERT_EQ(read.value_or(""), current);
      if (i % 25 == 0) {
        const PeerView peers = Peers(img);
        EXPECT_EQ(peers.mlabel, current);
        EXPECT_EQ(peers.fatlabel, current);
        EXPECT_EQ(peers.blkid, current);
        EXPECT_EQ(peers.blkid_boot, current);
      }
    }
    EXPECT_GT(created, 10);
    EXPECT_GT(renamed, 100);
    EXPECT_GT(removed, 10);
    for (const char* name : {"FILE1.BIN", "FILE2.BIN"}) {
      const fs::path back = dir_ / (std::string(name) + ".back");
      ASSERT_EQ(Sh({"mcopy", "-o", "-i", img, std::string("::") + name, back}).status, 0);
      EXPECT_EQ(ReadBytes(back), ReadBytes(dir_ / name)) << name;
    }
  }
}

// Detaches a loop device when the test ends, however it ends.
struct LoopDevice {
  std::string path;
  fs::path mount_point;
  ~LoopDevice() {
    if (!mount_point.empty()) Sh({"umount", mount_point});
    if (!path.empty()) Sh({"losetup", "-d", path});
  }
};

TEST_F(FatImages, ABlockDeviceIsWrittenOnlyWhileNothingHasItMounted) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "blkid", "losetup", "mkfs.ext2", "mount", "umount");
  if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root here";
  const fs::path img = dir_ / "stick.img";
  ASSERT_EQ(Sh({"mkfs.fat", "-n", "STICK", "-C", img, "1440"}).status, 0);
  LoopDevice fat;
  const ToolRun attach = Sh({"losetup", "-f", "--show", img});
  if (attach.status != 0) GTEST_SKIP() << "no loop device can be made here: " << attach.out;
  fat.path = TrimRight(attach.out);

  DosDrives drives = Drives(fat.path);
  DiskGeometry g;
  ASSERT_EQ(drives.Drive('A')->Geometry(g), DriveResult::kOk);
  EXPECT_EQ(g.total_clusters, 2847u);
  ASSERT_EQ(drives.SetLabel('A', "LOOP DISK", {}), DriveResult::kOk);
  EXPECT_EQ(TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL", fat.path}).out),
            "LOOP DISK");
  const ToolRun fsck = Sh({"fsck.fat", "-n", fat.path});
  EXPECT_EQ(fsck.status, 0) << fsck.out;
  // The file behind the device is not written past the kernel either.
  EXPECT_EQ(Drives(img).SetLabel('A', "FILE", {}), DriveResult::kWriteProtected);

  // A mounted device is refused before anything on it is read.
  const fs::path other = dir_ / "ext.img";
  ASSERT_EQ(Sh({"truncate", "-s", "4M", other}).status, 0);
  ASSERT_EQ(Sh({"mkfs.ext2", "-q", "-F", other}).status, 0);
  LoopDevice ext;
  const ToolRun attach2 = Sh({"losetup", "-f", "--show", other});
  ASSERT_EQ(attach2.status, 0) << attach2.out;
  ext.path = TrimRight(attach2.out);
  DosDrives ext_drives = Drives(ext.path);
  EXPECT_EQ(ext_drives.SetLabel('A', "X", {}),
            DriveResult::kUnknownMedia);  // unmounted: read, and not FAT
  fs::create_directory(dir_ / "mnt");
  const ToolRun mount = Sh({"mount", ext.path, dir_ / "mnt"});
  if (mount.status != 0) GTEST_SKIP() << "the loop device cannot be mounted here: " << mount.out;
  ext.mount_point = dir_ / "mnt";
  const std::vector<std::uint8_t> before = ReadHead(ext.path, 65536);
  EXPECT_EQ(ext_drives.SetLabel('A', "X", {}), DriveResult::kWriteProtected);
  EXPECT_EQ(ext_drives.SetLabel('A', "", {}), DriveResult::kWriteProtected);
  EXPECT_EQ(ReadHead(ext.path, 65536), before);
}

// A FUSE server of the FAT peer (fusefat) in the foreground of a shell job,
// unmounted and waited for when the test ends, however it ends.
class FuseMount {
 public:
  // Mounts source at point with the options; false where FUSE cannot mount
  // here (no /dev/fuse, no permission), and why says so.
  bool Mount(const std::string& options, const fs::path& source, const fs::path& point,
             std::string& why) {
    fs::create_directories(point);
    const std::string exe = peers::FindTool("fusefat");
    pid_ = ::fork();
    if (pid_ == 0) {
      const int null_fd = ::open("/dev/null", O_RDWR);
      for (int fd = 0; fd < 3; ++fd) ::dup2(null_fd, fd);
      ::execl(exe.c_str(), "fusefat", "-f", "-o", options.c_str(), source.c_str(), point.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 100 && pid_ > 0 && !Mounted(point); ++i) ::usleep(50000);
    if (pid_ < 0 || !Mounted(point)) {
      why = "fusefat could not mount " + source.native() + " here";
      Stop();
      return false;
    }
    point_ = point;
    return true;
  }
  // Unmounts, then waits until the server has ended, so what it wrote is on
  // the disk.
  void Stop() {
    if (!point_.empty() && !peers::Ran({"fusermount", "-u", point_})) Sh({"umount", point_});
    point_.clear();
    if (pid_ > 0) {
      int status = 0;
      for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i) ::usleep(50000);
      if (::waitpid(pid_, &status, WNOHANG) == 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, &status, 0);
      }
    }
    pid_ = -1;
  }
  ~FuseMount() { Stop(); }

 private:
  static bool Mounted(const fs::path& point) {
    std::ifstream in("/proc/self/mountinfo");
    const std::string wanted = " " + point.native() + " ";
    for (std::string line; std::getline(in, line);) {
      if (line.find(wanted) != std::string::npos) return true;
    }
    return false;
  }
  pid_t pid_ = -1;
  fs::path point_;
};

bool FuseUsable(std::string& why) {
  if (!Have("fusefat") || !Have("fusermount")) {
    why = "fusefat is not installed (Debian: fusefat, fuse)";
    return false;
  }
  if (::access("/dev/fuse", R_OK | W_OK) != 0) {
    why = "/dev/fuse cannot be opened here";
    return false;
  }
  return true;
}

// mkfs.fat -F 32 -s 1 on 33 MB gives fewer clusters than the FAT32 minimum:
// the boot sector has the FAT32 layout, so the volume is FAT32, as the Linux
// driver, fsck.fat and blkid read it. Its figures, label and files work like
// any FAT32 volume's. mtools (4.0.32) refuses such a volume and the test
// machine's kernel may have no FAT driver, so the files are put on it
// through fusefat.
TEST_F(FatImages, ASmallFat32VolumeIsFat32WhateverItsClusterCount) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "fatlabel", "blkid");
  const fs::path img = dir_ / "small32.img";
  ASSERT_EQ(Sh({"mkfs.fat", "-F", "32", "-s", "1", "-n", "SMALL32", "-C", img, "33000"}).status, 0);
  {
    MemoryIo io(ReadBytes(img));
    FatVolume v;
    ASSERT_EQ(ReadFatVolume(io, v), DriveResult::kOk);
    EXPECT_EQ(v.type, FatType::kFat32);
    EXPECT_EQ(v.cluster_count, 64936u);
    EXPECT_EQ(v.label_field, 0x47u);
    EXPECT_EQ(v.backup_boot, 6u);
  }
  DosDrives drives = Drives(img);
  auto figures_agree = [&] {
    const ToolRun fsck = Sh({"fsck.fat", "-n", img});
    EXPECT_EQ(fsck.status, 0) << fsck.out;
    std::uint64_t used = 0, total = 0;
    Clusters(fsck.out, used, total);
    DiskGeometry g;
    ASSERT_EQ(drives.Drive('A')->Geometry(g), DriveResult::kOk);
    EXPECT_EQ(g.total_clusters, total);
    EXPECT_EQ(g.free_clusters, total - used);
    EXPECT_EQ(g.bytes_per_sector, 512u);
    EXPECT_EQ(g.sectors_per_cluster, 1u);
  };
  figures_agree();
  for (const char* label : {"SMALL32", "work disk", "", "AGAIN"}) {
    SCOPED_TRACE(std::string("label '") + label + "'");
    if (std::string(label) != "SMALL32") {
      ASSERT_EQ(drives.SetLabel('A', label, {}), DriveResult::kOk);
    }
    std::optional<std::string> read;
    ASSERT_EQ(drives.Drive('A')->ReadLabel(read), DriveResult::kOk);
    EXPECT_EQ(read.value_or(""), label);
    EXPECT_EQ(TrimRight(peers::Run({"fatlabel", img}, peers::Errors::kDropped).out), label);
    EXPECT_EQ(TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL", img}).out), label);
    EXPECT_EQ(TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL_FATBOOT", img}).out), label);
    const ToolRun fsck = Sh({"fsck.fat", "-n", img});
    EXPECT_EQ(fsck.status, 0) << fsck.out;
    const std::vector<std::uint8_t> bytes = ReadBytes(img);
    EXPECT_TRUE(std::equal(bytes.begin(), bytes.begin() + 512, bytes.begin() + 6 * 512));
  }

  std::string why;
  if (!FuseUsable(why)) GTEST_SKIP() << "files not checked: " << why;
  std::vector<std::uint8_t> data(100000);
  std::mt19937 rng(33);
  for (auto& b : data) b = static_cast<std::uint8_t>(rng());
  WriteBytes(dir_ / "data.bin", data);
  {
    FuseMount fuse;
    if (!fuse.Mount("rw+", img, dir_ / "mnt", why)) GTEST_SKIP() << "files not checked: " << why;
    ASSERT_TRUE(fs::create_directory(dir_ / "mnt" / "SUB"));
    WriteBytes(dir_ / "mnt" / "SUB" / "DATA.BIN", data);
  }
  figures_agree();
  // fusefat (1.0) gives every new name the short name "~1" beside its long
  // name; the folder and the file are found by what the disk holds.
  auto only = [](const std::vector<DriveEntry>& entries, bool folders) {
    std::vector<DriveEntry> found;
    for (const DriveEntry& e : entries) {
      if ((e.attribute & kAttrVolumeLabel) == 0 &&
          ((e.attribute & kAttrDirectory) != 0) == folders && e.name != "." && e.name != "..")
        found.push_back(e);
    }
    return found;
  };
  std::vector<DriveEntry> entries;
  bool root = false;
  ASSERT_EQ(drives.ReadFolder("A:\\", entries, root), DriveResult::kOk);
  EXPECT_TRUE(root);
  const std::vector<DriveEntry> folders = only(entries, true);
  ASSERT_EQ(folders.size(), 1u);
  const std::string folder = "A:\\" + folders[0].name;
  ASSERT_EQ(drives.ReadFolder(folder, entries, root), DriveResult::kOk);
  const std::vector<DriveEntry> files = only(entries, false);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].size, 100000u);
  std::unique_ptr<DriveFile> file;
  ASSERT_EQ(drives.OpenFile(folder + "\\" + files[0].name, file), DriveResult::kOk);
  std::vector<std::uint8_t> back(200000);
  std::size_t got = 0;
  for (std::int64_t n;
       (n = file->Read(reinterpret_cast<char*>(back.data()) + got, back.size() - got)) > 0;)
    got += static_cast<std::size_t>(n);
  back.resize(got);
  EXPECT_EQ(back, data);
  ASSERT_EQ(drives.SetLabel('A', "WITH FILES", {}), DriveResult::kOk);
  EXPECT_EQ(TrimRight(peers::Run({"fatlabel", img}, peers::Errors::kDropped).out), "WITH FILES");
  const ToolRun fsck = Sh({"fsck.fat", "-n", img});
  EXPECT_EQ(fsck.status, 0) << fsck.out;
}

// A volume in memory whose write number fail_at (from 0) fails, having
// landed in part as a write cut off on a disk does; fail_at -1: the flush
// fails instead.
class FailingIo final : public BlockIo {
 public:
  FailingIo(std::vector<std::uint8_t> bytes, int fail_at)
      : mem(std::move(bytes)), fail_at(fail_at) {}
  DriveResult Read(std::uint64_t offset, std::span<std::uint8_t> data) override {
    return mem.Read(offset, data);
  }
  DriveResult Write(std::uint64_t offset, std::span<const std::uint8_t> data) override {
    if (writes++ == fail_at) {
      mem.Write(offset, data.first(data.size() / 2 + 1));
      failed = true;
      return DriveResult::kWriteFault;
    }
    return mem.Write(offset, data);
  }
  DriveResult Flush() override {
    if (fail_at == -1 && !failed) {
      failed = true;
      return DriveResult::kWriteFault;
    }
    return DriveResult::kOk;
  }
  MemoryIo mem;
  int fail_at;
  int writes = 0;
  bool failed = false;
};

// A write that fails at any copy puts back the copies already changed: the
// volume holds what it held before, and the failure is reported.
TEST_F(FatImages, AFailedWritePutsBackTheCopiesAlreadyChanged) {
  REQUIRE_TOOLS("mkfs.fat");
  struct Type {
    const char* name;
    const char* mkfs;
    int kb;
    int copies;  // root entry, boot sector, FAT32 backup
  };
  for (const Type& t : {Type{"fat12", "", 1440, 2}, Type{"fat16", "-F 16", 20000, 2},
                        Type{"fat32", "-F 32 -s 1", 34000, 3}}) {
    for (const char* made_with : {"OLD", ""}) {
      const fs::path img = dir_ / "a.img";
      fs::remove(img);
      std::vector<std::string> mkfs = {"mkfs.fat"};
      peers::AddWords(mkfs, t.mkfs);
      if (*made_with) mkfs.insert(mkfs.end(), {"-n", made_with});
      mkfs.insert(mkfs.end(), {"-C", img, std::to_string(t.kb)});
      ASSERT_EQ(Sh(mkfs).status, 0);
      const std::vector<std::uint8_t> original = ReadBytes(img);
      FatVolume v;
      {
        MemoryIo probe(original);
        ASSERT_EQ(ReadFatVolume(probe, v), DriveResult::kOk);
      }
      // A rename (or a new entry) and, on the labelled disk, a removal.
      for (const char* label : {"NEW NAME", ""}) {
        if (!*made_with && !*label) continue;
        for (int fail_at = -1; fail_at < t.copies; ++fail_at) {
          SCOPED_TRACE(std::string(t.name) + " made with '" + made_with + "', label '" + label +
                       "', failing at " + std::to_string(fail_at));
          FailingIo io(original, fail_at);
          EXPECT_EQ(WriteFatLabel(io, v, label, {}), DriveResult::kWriteFault);
          EXPECT_TRUE(io.failed);
          EXPECT_TRUE(io.mem.bytes == original);
        }
        FailingIo io(original, 99);
        EXPECT_EQ(WriteFatLabel(io, v, label, {}), DriveResult::kOk);
        EXPECT_EQ(io.writes, t.copies);
      }
    }
  }
}

// After an interrupted change only the boot sector may still hold a label
// (fsck.fat then reports the volume): a removal clears it, and the FAT32
// backup's too, so the copies agree again.
TEST_F(FatImages, ARemovalClearsTheBootSectorsLabelWhenTheRootHasNone) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "fatlabel", "blkid");
  for (const auto& [mkfs, kb] :
       {std::pair{"", "1440"}, std::pair{"-F 16", "20000"}, std::pair{"-F 32 -s 1", "34000"}}) {
    SCOPED_TRACE(mkfs);
    const fs::path img = dir_ / "a.img";
    fs::remove(img);
    std::vector<std::string> argv = {"mkfs.fat"};
    peers::AddWords(argv, mkfs);
    argv.insert(argv.end(), {"-n", "HALFWAY", "-C", img, kb});
    ASSERT_EQ(Sh(argv).status, 0);
    std::vector<std::uint8_t> bytes = ReadBytes(img);
    {
      MemoryIo io(bytes);
      FatVolume v;
      ASSERT_EQ(ReadFatVolume(io, v), DriveResult::kOk);
      const std::uint64_t root = v.type == FatType::kFat32
                                     ? v.data_offset + (v.root_cluster - 2) * v.ClusterBytes()
                                     : v.root_offset;
      ASSERT_EQ(bytes[root + 11], 0x08);
      bytes[root] = 0xE5;  // the entry is gone, the boot sectors still name it
    }
    WriteBytes(img, bytes);
    ASSERT_NE(Sh({"fsck.fat", "-n", img}).status, 0);
    ASSERT_EQ(TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL_FATBOOT", img}).out),
              "HALFWAY");

    DosDrives drives = Drives(img);
    std::optional<std::string> label;
    ASSERT_EQ(drives.Drive('A')->ReadLabel(label), DriveResult::kOk);
    EXPECT_EQ(label, std::nullopt);
    ASSERT_EQ(drives.SetLabel('A', "", {}), DriveResult::kOk);
    const ToolRun fsck = Sh({"fsck.fat", "-n", img});
    EXPECT_EQ(fsck.status, 0) << fsck.out;
    EXPECT_EQ(TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL_FATBOOT", img}).out), "");
    EXPECT_EQ(TrimRight(peers::Run({"fatlabel", img}, peers::Errors::kDropped).out), "");
    const std::vector<std::uint8_t> after = ReadBytes(img);
    if (std::string(mkfs).find("32") != std::string::npos) {
      EXPECT_TRUE(std::equal(after.begin(), after.begin() + 512, after.begin() + 6 * 512));
    }
    // Nothing is left to remove: a write-protected drive says so too.
    EXPECT_EQ(Drives(img, " ro").SetLabel('A', "", {}), DriveResult::kOk);
    EXPECT_EQ(Drives(img, " ro").SetLabel('A', "X", {}), DriveResult::kWriteProtected);
  }
}

// A disk that a FUSE server has mounted is never written: the server's
// cached directory would undo the change or be corrupted by it. fusefat
// names its mounts after itself unless told the disk's name (fsname), so
// both the mount's source and the server's open files count.
TEST_F(FatImages, ADiskThatAFuseMountUsesIsWriteProtected) {
  REQUIRE_TOOLS("mkfs.fat", "fsck.fat", "losetup", "blkid");
  std::string why;
  if (!FuseUsable(why)) GTEST_SKIP() << why;
  if (::geteuid() != 0) GTEST_SKIP() << "loop devices need root here";
  const fs::path img = dir_ / "stick.img";
  const fs::path file = dir_ / "file.img";  // served as a file, no loop device behind it
  ASSERT_EQ(Sh({"mkfs.fat", "-n", "STICK", "-C", img, "1440"}).status, 0);
  ASSERT_EQ(Sh({"mkfs.fat", "-n", "STICK", "-C", file, "1440"}).status, 0);
  LoopDevice loop;
  const ToolRun attach = Sh({"losetup", "-f", "--show", img});
  if (attach.status != 0) GTEST_SKIP() << "no loop device can be made here: " << attach.out;
  loop.path = TrimRight(attach.out);
  // A symlink to the device is the device.
  fs::create_symlink(loop.path, dir_ / "stick-link");

  struct Case {
    const char* what;
    std::string options;
    fs::path source;  // what fusefat serves
    fs::path drive;   // the drive's image
  };
  const fs::path device = loop.path;
  const Case cases[] = {
      {"the device, named after the server", "ro", device, device},
      {"the device, named after itself", "ro,fsname=" + device.native(), device, device},
      {"the device through a symlink", "ro", device, dir_ / "stick-link"},
      {"an image file, named after the server", "ro", file, file},
      {"an image file, named after itself", "ro,fsname=" + file.native(), file, file},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<std::uint8_t> before = ReadBytes(c.source == file ? file : img);
    {
      FuseMount fuse;
      if (!fuse.Mount(c.options, c.source, dir_ / "mnt", why)) GTEST_SKIP() << why;
      EXPECT_TRUE(DiskMounted(c.drive.native()));
      DosDrives drives = Drives(c.drive);
      EXPECT_EQ(drives.SetLabel('A', "CHANGED", {}), DriveResult::kWriteProtected);
      EXPECT_EQ(drives.SetLabel('A', "", {}), DriveResult::kWriteProtected);
      std::optional<std::string> label;
      EXPECT_EQ(drives.Drive('A')->ReadLabel(label), DriveResult::kOk);  // reading is fine
      EXPECT_EQ(label, "STICK");
    }
    EXPECT_EQ(ReadBytes(c.source == file ? file : img), before);
  }
  EXPECT_FALSE(DiskMounted(file.native()));
  ASSERT_EQ(Drives(file).SetLabel('A', "CHANGED", {}), DriveResult::kOk);
  // Unmounted, the device takes the change.
  EXPECT_FALSE(DiskMounted(loop.path));
  ASSERT_EQ(Drives(loop.path).SetLabel('A', "CHANGED", {}), DriveResult::kOk);
  EXPECT_EQ(TrimRight(Sh({"blkid", "-p", "-o", "value", "-s", "LABEL", loop.path}).out), "CHANGED");
  const ToolRun fsck = Sh({"fsck.fat", "-n", loop.path});
  EXPECT_EQ(fsck.status, 0) << fsck.out;
}

}  // namespace
}  // namespace cv3
