// The folders and files of FAT images, read through the FAT, checked
// against the peers that made them: mkfs.fat builds the volumes, mtools
// fills them (mmd, mcopy, mattrib, mdel) and mdir, mattrib and mtype are the
// oracle for names, sizes, dates, attributes and contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/disks/dosdrives.h"
#include "platform/disks/fat.h"
#include "tests/common/peer_tool.h"
#include "tests/common/temp_folder.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;
using peers::ToolRun;

// mtools warns on standard error about what these tests do on purpose.
ToolRun Sh(const std::vector<std::string>& argv) {
  return peers::Run(argv, peers::Errors::kDropped);
}

bool HaveTools() {
  for (const char* tool : {"mkfs.fat", "mmd", "mcopy", "mattrib", "mdir", "mtype", "mdel"}) {
    if (!peers::Have(tool)) return false;
  }
  return true;
}

std::vector<std::uint8_t> ReadBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<std::uint8_t> bytes(fs::file_size(p));
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return bytes;
}

std::vector<std::uint8_t> Bytes(std::string_view s) { return {s.begin(), s.end()}; }

// What mdir -a lists of a folder, in its order: the 8.3 name as DOS shows
// it, the size (-1 for a folder) and the date and time to the minute.
struct Listed {
  std::string name;
  long long size;
  std::string when;  // "2026-12-23 23:13"
  bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& l, std::ostream* os) {
  *os << "{" << l.name << ", " << l.size << ", " << l.when << "}";
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<Listed> Mdir(const fs::path& img, const std::string& folder) {
  std::vector<Listed> out;
  const ToolRun r = Sh({"mdir", "-a", "-i", img, "::" + folder});
  EXPECT_EQ(r.status, 0) << r.out;
  std::size_t start = 0;
  bool in_list = false;
  while (start < r.out.size()) {
    const std::size_t end = r.out.find('\n', start);
    const std::string line = r.out.substr(start, end - start);
    start = end == std::string::npos ? r.out.size() : end + 1;
    if (line.rfind("Directory for", 0) == 0) {
      in_list = true;
      continue;
    }
    if (!in_list || line.empty()) continue;
    // The summary line, "        7 files     20 067 bytes", ends the list.
    if (line.front() == ' ') break;
    std::string name = Trimmed(line.substr(0, 8)), ext = Trimmed(line.substr(9, 3));
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const std::string size_field = line.substr(12, 10);
    const long long size =
        size_field.find("<DIR>") != std::string::npos ? -1 : std::stoll(size_field);
    // "2026-12-23  23:13" after the size field
    const std::string when = line.substr(23, 10) + " " + line.substr(35, 5);
    out.push_back({ext.empty() ? name : name + "." + ext, size, when});
  }
  return out;
}

std::string When(const FatEntry& e) {
  char text[32];
  // mdir pads the hour with a blank: " 0:04", "23:13".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %2d:%02d", (e.date >> 9) + 1980,
                (e.date >> 5) & 15, e.date & 31, e.time >> 11, (e.time >> 5) & 63);
  return text;
}

// The attribute bits mattrib shows for a file: "  A  S R     ::/SUB/NOEXT".
std::uint8_t Mattrib(const fs::path& img, const std::string& path) {
  const ToolRun r = Sh({"mattrib", "-i", img, "::" + path});
  const std::string flags = r.out.substr(0, r.out.find("::"));
  std::uint8_t bits = 0;
  for (const char c : flags) {
    if (c == 'R') bits |= 0x01;
    if (c == 'H') bits |= 0x02;
    if (c == 'S') bits |= 0x04;
    if (c == 'A') bits |= 0x20;
  }
  return bits;
}

std::vector<std::uint8_t> Mtype(const fs::path& img, const std::string& path) {
  return Bytes(Sh({"mtype", "-i", img, "::" + path}).out);
}

std::vector<std::uint8_t> Random(std::size_t size, unsigned seed) {
  std::vector<std::uint8_t> bytes(size);
  std::mt19937 rng(seed);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// Sets cluster n's entry in the first FAT.
void SetFat(MemoryIo& io, const FatVolume& v, std::uint32_t n, std::uint32_t value) {
  std::uint8_t* fat = &io.bytes[v.fat_offset];
  if (v.type == FatType::kFat12) {
    std::uint8_t* p = fat + n * 3 / 2;
    if (n & 1) {
      p[0] = static_cast<std::uint8_t>((p[0] & 0x0F) | (value << 4 & 0xF0));
      p[1] = static_cast<std::uint8_t>(value >> 4);
    } else {
      p[0] = static_cast<std::uint8_t>(value);
      p[1] = static_cast<std::uint8_t>((p[1] & 0xF0) | (value >> 8 & 0x0F));
    }
  } else if (v.type == FatType::kFat16) {
    fat[n * 2] = static_cast<std::uint8_t>(value);
    fat[n * 2 + 1] = static_cast<std::uint8_t>(value >> 8);
  } else {
    for (int i = 0; i < 4; ++i) fat[n * 4 + i] = static_cast<std::uint8_t>(value >> (8 * i));
  }
}

std::uint32_t GetFat(const MemoryIo& io, const FatVolume& v, std::uint32_t n) {
  const std::uint8_t* fat = &io.bytes[v.fat_offset];
  if (v.type == FatType::kFat12) {
    const unsigned pair = fat[n * 3 / 2] | fat[n * 3 / 2 + 1] << 8;
    return (n & 1) ? pair >> 4 : pair & 0xFFF;
  }
  if (v.type == FatType::kFat16) return fat[n * 2] | fat[n * 2 + 1] << 8;
  return (fat[n * 4] | fat[n * 4 + 1] << 8 | fat[n * 4 + 2] << 16 |
          static_cast<std::uint32_t>(fat[n * 4 + 3]) << 24) &
         0x0FFFFFFF;
}

std::uint32_t EndMark(const FatVolume& v) {
  return v.type == FatType::kFat12 ? 0xFFF : v.type == FatType::kFat16 ? 0xFFFF : 0x0FFFFFFF;
}

// The chain of a file as the FAT holds it, at most `most` clusters.
std::vector<std::uint32_t> Chain(const MemoryIo& io, const FatVolume& v, std::uint32_t first,
                                 std::size_t most = 100000) {
  std::vector<std::uint32_t> chain;
  for (std::uint32_t c = first; c >= 2 && c <= v.cluster_count + 1 && chain.size() < most;
       c = GetFat(io, v, c))
    chain.push_back(c);
  return chain;
}

const FatEntry* Named(const std::vector<FatEntry>& entries, std::string_view name) {
  for (const FatEntry& e : entries) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

struct FatKind {
  int bits;
  const char* kib;
  const char* extra;  // mkfs.fat options
};

class FatFolders : public ::testing::TestWithParam<FatKind> {
 protected:
  void SetUp() override {
    if (!HaveTools()) GTEST_SKIP() << "dosfstools and mtools are not installed";
    img_ = dir_ / "disk.img";
  }
  void Make(const FatKind& k, const std::string& label = "DISK ONE") {
    std::vector<std::string> argv = {"mkfs.fat", "-C", "-F", std::to_string(k.bits)};
    peers::AddWords(argv, k.extra);
    argv.insert(argv.end(), {"-n", label, img_, k.kib});
    const ToolRun r = Sh(argv);
    ASSERT_EQ(r.status, 0) << r.out;
  }
  void Run(const std::vector<std::string>& argv) {
    const ToolRun r = Sh(argv);
    ASSERT_EQ(r.status, 0) << argv[0] << "\n" << r.out;
  }
  // Copies the bytes onto the image as `path` ("SUB/NOTES.TXT").
  void Put(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    const fs::path host = dir_ / "put.bin";
    std::ofstream(host, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    Run({"mcopy", "-o", "-i", img_, host, "::" + path});
  }
  // A tree of every kind of entry; what it holds is named in each test.
  void Fill() {
    Run({"mmd", "-i", img_, "::SUB", "::SUB/DEEP", "::EMPTY"});
    Put("README.TXT", Bytes("Read me first.\r\nSecond line.\r\n"));
    Put("BIG.BIN", Random(20000, 7));  // many clusters on every type
    Put("GONE.TXT", Bytes("deleted"));
    Put("HIDDEN.SYS", Bytes("hidden and system"));
    Put("LOCKED.TXT", Bytes("read-only"));
    Put("ZERO.DAT", {});
    Put("Long file name.txt", Bytes("a long name"));
    Put("SUB/NOEXT", Bytes("no extension"));
    Put("SUB/DEEP/NOTES.TXT", Bytes("deep notes\r\n"));
    Run({"mattrib", "-i", img_, "+h", "+s", "::HIDDEN.SYS"});
    Run({"mattrib", "-i", img_, "+r", "::LOCKED.TXT"});
    Run({"mdel", "-i", img_, "::GONE.TXT"});
  }
  MemoryIo Load(FatVolume& v) const {
    MemoryIo io(ReadBytes(img_));
    EXPECT_EQ(ReadFatVolume(io, v), DriveResult::kOk);
    return io;
  }

  TempFolder temp_{"cv3-fatdir"};
  const fs::path dir_ = temp_.path();
  fs::path img_;
};

// Every folder lists as mdir lists it, in its order, with the attributes
// mattrib shows and the bytes mtype gives; deleted and long-name entries are
// not entries, and the label is the root's entry of attribute 08h.
TEST_P(FatFolders, FoldersAndFilesReadAsThePeersShowThem) {
  Make(GetParam());
  Fill();
  FatVolume v;
  MemoryIo io = Load(v);
  ASSERT_EQ(v.type, GetParam().bits == 12   ? FatType::kFat12
                    : GetParam().bits == 16 ? FatType::kFat16
                                            : FatType::kFat32);

  for (const std::string folder : {"", "SUB", "SUB/DEEP", "EMPTY"}) {
    SCOPED_TRACE("folder ::" + folder);
    std::vector<std::string> parts;
    for (std::size_t at = 0; at < folder.size();) {
      const std::size_t slash = std::min(folder.find('/', at), folder.size());
      parts.push_back(folder.substr(at, slash - at));
      at = slash + 1;
    }
    FatEntry dir;
    FatFound found = FatFound::kNoPath;
    ASSERT_EQ(FindFatEntry(io, v, parts, dir, found), DriveResult::kOk);
    ASSERT_EQ(found, FatFound::kEntry);
    EXPECT_NE(dir.attribute & kAttrDirectory, 0);
    std::vector<FatEntry> entries;
    ASSERT_EQ(ReadFatFolder(io, v, dir.cluster, entries), DriveResult::kOk);

    std::vector<Listed> ours;
    for (const FatEntry& e : entries) {
      if (e.attribute & kAttrVolumeLabel) {
        EXPECT_TRUE(folder.empty());
        EXPECT_EQ(e.name, "DISK ONE");  // 8 + 3 characters, read as a name
        continue;
      }
      ours.push_back(
          {e.name, (e.attribute & kAttrDirectory) ? -1 : static_cast<long long>(e.size), When(e)});
      if (e.name == "." || e.name == "..") continue;
      const std::string path = folder.empty() ? e.name : folder + "/" + e.name;
      if (!(e.attribute & kAttrDirectory)) {
        EXPECT_EQ(e.attribute, Mattrib(img_, path)) << path;
        std::vector<std::uint8_t> bytes;
        ASSERT_EQ(ReadFatFile(io, v, e, 1 << 20, bytes), DriveResult::kOk) << path;
        EXPECT_EQ(bytes, Mtype(img_, path)) << path;
      }
    }
    EXPECT_EQ(ours, Mdir(img_, folder));
  }

  std::vector<FatEntry> root;
  ASSERT_EQ(ReadFatFolder(io, v, 0, root), DriveResult::kOk);
  EXPECT_EQ(Named(root, "GONE.TXT"), nullptr);
  ASSERT_NE(Named(root, "LONGFI~1.TXT"), nullptr);
  EXPECT_EQ(Named(root, "HIDDEN.SYS")->attribute, 0x26);
  EXPECT_EQ(Named(root, "LOCKED.TXT")->attribute, 0x21);
  EXPECT_EQ(Named(root, "BIG.BIN")->size, 20000u);
  EXPECT_GT(Chain(io, v, Named(root, "BIG.BIN")->cluster).size(), 2u);
  // A caller's limit stops the read early.
  std::vector<std::uint8_t> head;
  ASSERT_EQ(ReadFatFile(io, v, *Named(root, "BIG.BIN"), 100, head), DriveResult::kOk);
  const std::vector<std::uint8_t> big = Random(20000, 7);
  EXPECT_EQ(head, std::vector<std::uint8_t>(big.begin(), big.begin() + 100));
}

TEST_P(FatFolders, PathsWalkCaseBlindToTheirEntryOrSayWhereTheyStop) {
  Make(GetParam());
  Fill();
  FatVolume v;
  MemoryIo io = Load(v);
  using P = std::vector<std::string>;
  const struct {
    P parts;
    FatFound found;
    const char* name;
  } cases[] = {
      {{}, FatFound::kEntry, ""},
      {{"sub", "deep"}, FatFound::kEntry, "DEEP"},
      {{"Sub", "Deep", "notes.txt"}, FatFound::kEntry, "NOTES.TXT"},
      {{"readme.TXT"}, FatFound::kEntry, "README.TXT"},
      {{"SUB", "NOPE"}, FatFound::kLastMissing, ""},
      {{"GONE.TXT"}, FatFound::kLastMissing, ""},
      {{"DISK ONE"}, FatFound::kLastMissing, ""},  // the label is no file
      {{"NOPE", "X"}, FatFound::kNoPath, ""},
      {{"README.TXT", "X"}, FatFound::kNoPath, ""},
      {{"SUB", "NOEXT", "X"}, FatFound::kNoPath, ""},
  };
  for (const auto& c : cases) {
    FatEntry e;
    FatFound found = FatFound::kEntry;
    ASSERT_EQ(FindFatEntry(io, v, c.parts, e, found), DriveResult::kOk);
    EXPECT_EQ(found, c.found) << ::testing::PrintToString(c.parts);
    if (c.found == FatFound::kEntry) {
      EXPECT_EQ(e.name, c.name);
    }
  }
}

// The first byte of a name says more than the name: 05h stands for a name
// that starts with E5h (a code page letter), E5h for a deleted entry and 00h
// for the end of the folder, whatever follows it.
TEST_P(FatFolders, TheFirstByteOfANameMarksE5hDeletionAndTheEnd) {
  Make(GetParam());
  Fill();
  FatVolume v;
  MemoryIo io = Load(v);
  std::vector<FatEntry> root;
  ASSERT_EQ(ReadFatFolder(io, v, 0, root), DriveResult::kOk);
  const auto offset_of = [&](std::string_view raw) {
    const auto at = std::search(io.bytes.begin(), io.bytes.end(), raw.begin(), raw.end());
    EXPECT_NE(at, io.bytes.end()) << raw;
    return static_cast<std::size_t>(at - io.bytes.begin());
  };
  io.bytes[offset_of("ZERO    DAT")] = 0x05;
  std::vector<FatEntry> marked;
  ASSERT_EQ(ReadFatFolder(io, v, 0, marked), DriveResult::kOk);
  ASSERT_EQ(marked.size(), root.size());
  ASSERT_NE(Named(marked,
                  "\xE5"
                  "ERO.DAT"),
            nullptr);
  FatEntry e;
  FatFound found = FatFound::kNoPath;
  ASSERT_EQ(FindFatEntry(io, v,
                         std::vector<std::string>{"\xE5"
                                                  "ero.dat"},
                         e, found),
            DriveResult::kOk);
  EXPECT_EQ(found, FatFound::kEntry);

  io.bytes[offset_of("LOCKED  TXT")] = 0xE5;
  ASSERT_EQ(ReadFatFolder(io, v, 0, marked), DriveResult::kOk);
  EXPECT_EQ(marked.size(), root.size() - 1);
  EXPECT_EQ(Named(marked, "LOCKED.TXT"), nullptr);
  ASSERT_NE(Named(marked,
                  "\xE5"
                  "ERO.DAT"),
            nullptr);

  io.bytes[offset_of("HIDDEN  SYS")] = 0x00;
  ASSERT_EQ(ReadFatFolder(io, v, 0, marked), DriveResult::kOk);
  EXPECT_EQ(Named(marked,
                  "\xE5"
                  "ERO.DAT"),
            nullptr);  // behind the end
  EXPECT_NE(Named(marked, "BIG.BIN"), nullptr);
}

// A file written around another's hole is read along its chain, not as
// consecutive clusters.
TEST_P(FatFolders, AFragmentedFileReadsAlongItsChain) {
  Make(GetParam());
  FatVolume v;
  MemoryIo probe = Load(v);
  const std::size_t cluster = v.ClusterBytes();
  Put("A.BIN", Random(cluster, 1));
  Put("B.BIN", Random(cluster, 2));
  Put("C.BIN", Random(cluster, 3));
  Run({"mdel", "-i", img_, "::B.BIN"});
  if (v.type == FatType::kFat32) {
    // mtools takes the FSInfo sector's next-free hint, which points past
    // C.BIN: it is set back to the first data cluster so the hole is used.
    std::vector<std::uint8_t> bytes = ReadBytes(img_);
    const std::size_t fsinfo = (bytes[48] | bytes[49] << 8) * v.bytes_per_sector;
    for (int i = 0; i < 4; ++i) bytes[fsinfo + 492 + i] = i == 0 ? 2 : 0;
    std::ofstream(img_, std::ios::binary | std::ios::in | std::ios::out)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  const std::vector<std::uint8_t> grown = Random(cluster * 4 + 17, 4);
  Put("A.BIN", grown);  // rewritten longer: its second cluster is past C.BIN
  Put("D.BIN", Random(cluster * 3, 5));
  MemoryIo io = Load(v);
  std::vector<FatEntry> root;
  ASSERT_EQ(ReadFatFolder(io, v, 0, root), DriveResult::kOk);
  bool fragmented = false;
  for (const char* name : {"A.BIN", "D.BIN"}) {
    const FatEntry* e = Named(root, name);
    ASSERT_NE(e, nullptr);
    const std::vector<std::uint32_t> chain = Chain(io, v, e->cluster);
    for (std::size_t i = 1; i < chain.size(); ++i) fragmented |= chain[i] != chain[i - 1] + 1;
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(ReadFatFile(io, v, *e, 1 << 20, bytes), DriveResult::kOk);
    EXPECT_EQ(bytes, Mtype(img_, name)) << name;
  }
  EXPECT_EQ(Mtype(img_, "A.BIN"), grown);
  EXPECT_TRUE(fragmented) << "mtools placed every file in one piece";
}

// Damage in a file's or a folder's chain is a read fault, found at once:
// never a hang, a read outside the volume or bytes of another file.
TEST_P(FatFolders, ABrokenChainIsAReadFault) {
  Make(GetParam());
  Fill();
  FatVolume v;
  const MemoryIo clean = Load(v);
  std::vector<FatEntry> root;
  MemoryIo probe = clean;
  ASSERT_EQ(ReadFatFolder(probe, v, 0, root), DriveResult::kOk);
  const FatEntry big = *Named(root, "BIG.BIN");
  const FatEntry sub = *Named(root, "SUB");
  const std::vector<std::uint32_t> chain = Chain(clean, v, big.cluster);
  ASSERT_GE(chain.size(), 3u);
  const std::uint32_t last_cluster = static_cast<std::uint32_t>(v.cluster_count + 1);
  const std::uint32_t bad = EndMark(v) - 8;  // FF7h, FFF7h, 0FFFFFF7h
  const struct {
    const char* what;
    std::uint32_t at, value;
  } damage[] = {
      {"a loop back to the first cluster", chain[1], chain[0]},
      {"a loop onto itself", chain[1], chain[1]},
      {"a cluster past the volume", chain[0], last_cluster + 1},
      {"a reserved value", chain[0], bad - 1},
      {"a free cluster", chain[0], 0},
      {"cluster 1", chain[0], 1},
      {"a bad cluster", chain[1], bad},
      {"an end before the size", chain[1], EndMark(v)},
  };
  for (const auto& d : damage) {
    SCOPED_TRACE(d.what);
    MemoryIo io = clean;
    SetFat(io, v, d.at, d.value);
    std::vector<std::uint8_t> bytes = {1, 2, 3};
    EXPECT_EQ(ReadFatFile(io, v, big, 1 << 20, bytes), DriveResult::kReadFault);
    EXPECT_TRUE(bytes.empty());
    // A reader that wants only the first cluster's bytes never meets the
    // damage behind it.
    EXPECT_EQ(ReadFatFile(io, v, big, 10, bytes), DriveResult::kOk);
  }
  // A size larger than the volume is damage too, found before any buffer.
  FatEntry huge = big;
  huge.size = 0xFFFFFFFF;
  std::vector<std::uint8_t> bytes;
  MemoryIo io = clean;
  EXPECT_EQ(ReadFatFile(io, v, huge, 0xFFFFFFFF, bytes), DriveResult::kReadFault);

  // A folder whose chain loops or leaves the volume.
  for (const std::uint32_t value : {sub.cluster, last_cluster + 1, 0u}) {
    MemoryIo broken = clean;
    SetFat(broken, v, sub.cluster, value);
    std::vector<FatEntry> entries;
    if (value == 0) {
      // A free first cluster: the folder's one cluster is read, and its
      // end marker ends it before the FAT is asked again.
      EXPECT_EQ(ReadFatFolder(broken, v, sub.cluster, entries), DriveResult::kOk);
      continue;
    }
    // The folder fills its cluster with entries, so the walk must go on.
    const std::uint64_t at = v.data_offset + (sub.cluster - 2) * std::uint64_t{v.ClusterBytes()};
    for (std::uint32_t i = 4; i < v.ClusterBytes() / 32; ++i) {
      std::uint8_t* e = &broken.bytes[at + i * 32];
      std::copy_n("FILLER  TXT", 11, e);
      e[11] = 0x20;
    }
    EXPECT_EQ(ReadFatFolder(broken, v, sub.cluster, entries), DriveResult::kReadFault) << value;
    EXPECT_TRUE(entries.empty());  // not the part before the damage
    FatEntry found;
    FatFound where = FatFound::kEntry;
    EXPECT_EQ(FindFatEntry(broken, v, std::vector<std::string>{"SUB", "X"}, found, where),
              DriveResult::kReadFault);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, FatFolders,
                         ::testing::Values(FatKind{12, "1440", ""}, FatKind{16, "16384", ""},
                                           FatKind{32, "66000", "-s 1"}),
                         [](const auto& info) { return "Fat" + std::to_string(info.param.bits); });

// On FAT32 a cluster number past 65535 takes the entry's high word.
TEST_F(FatFolders, Fat32ClustersAboveSixtyFiveThousandUseTheHighWord) {
  Make(FatKind{32, "66000", "-s 1"});
  Put("FILLER.BIN", std::vector<std::uint8_t>(512 * 65600, 'f'));
  const std::vector<std::uint8_t> text = Random(3000, 9);
  Put("HIGH.BIN", text);
  FatVolume v;
  MemoryIo io = Load(v);
  std::vector<FatEntry> root;
  ASSERT_EQ(ReadFatFolder(io, v, 0, root), DriveResult::kOk);
  const FatEntry* high = Named(root, "HIGH.BIN");
  ASSERT_NE(high, nullptr);
  EXPECT_GT(high->cluster, 0xFFFFu);
  std::vector<std::uint8_t> bytes;
  ASSERT_EQ(ReadFatFile(io, v, *high, 1 << 20, bytes), DriveResult::kOk);
  EXPECT_EQ(bytes, text);
  EXPECT_EQ(bytes, Mtype(img_, "HIGH.BIN"));
}

// Opens a file of a drive and reads it to its end.
DriveResult ReadWhole(const DosDrives& drives, std::string_view path,
                      std::vector<std::uint8_t>& bytes) {
  bytes.clear();
  std::unique_ptr<DriveFile> file;
  const DriveResult r = drives.OpenFile(path, file);
  if (r != DriveResult::kOk) return r;
  char block[512];
  for (std::int64_t n; (n = file->Read(block, sizeof block)) > 0;)
    bytes.insert(bytes.end(), block, block + n);
  return r;
}

// The drive services on an image: the current directory, the paths and the
// attributes come from the disk; a missing image holds no path but its root.
TEST_F(FatFolders, DrivesChangeIntoAnImagesFoldersAndResolveItsPaths) {
  Make(FatKind{12, "1440", ""});
  Fill();
  std::ofstream(dir_ / "drives.cfg") << "A: image " << img_.native() << "\n"
                                     << "B: image " << (dir_ / "none.img").native() << "\n"
                                     << "C: dir " << dir_.native() << "\n";
  DosDrives drives(dir_.native(), (dir_ / "drives.cfg").native(), "");
  EXPECT_TRUE(drives.ChangeDir("a:\\sub"));
  EXPECT_EQ(drives.CurrentDir('A'), "\\SUB");
  EXPECT_TRUE(drives.ChangeDir("A:deep"));
  EXPECT_EQ(drives.CurrentDir('A'), "\\SUB\\DEEP");
  EXPECT_TRUE(drives.ChangeDir("A:.."));
  EXPECT_EQ(drives.CurrentDir('A'), "\\SUB");
  EXPECT_FALSE(drives.ChangeDir("A:NOEXT"));  // a file
  EXPECT_FALSE(drives.ChangeDir("A:\\NOPE"));
  EXPECT_EQ(drives.CurrentDir('A'), "\\SUB");
  EXPECT_EQ(drives.CurrentDir('C'), "\\");

  EXPECT_TRUE(drives.Resolve("A:noext", true).ok());
  EXPECT_EQ(drives.Resolve("A:noext", true).host, "");
  EXPECT_TRUE(drives.Resolve("A:.\\deep\\..\\deep\\notes.txt", true).ok());
  EXPECT_EQ(drives.Resolve("A:nope.txt", true).error, "File not found");
  EXPECT_EQ(drives.Resolve("A:nope.txt", false).error, "File not found");  // nothing is made
  EXPECT_EQ(drives.Resolve("A:nope\\x.txt", true).error, "Path not found");
  EXPECT_EQ(drives.Resolve("A:noext\\x.txt", true).error, "Path not found");

  EXPECT_EQ(drives.FileAttributes("A:\\HIDDEN.SYS"), 0x26);
  EXPECT_EQ(drives.FileAttributes("A:\\SUB"), 0x10);
  EXPECT_EQ(drives.FileAttributes("A:\\"), 0x10);
  EXPECT_EQ(drives.FileAttributes("A:\\GONE.TXT"), std::nullopt);
  EXPECT_FALSE(drives.SetFileAttributes("A:\\LOCKED.TXT", 0));
  EXPECT_FALSE(drives.DeleteFile("A:\\README.TXT"));

  std::vector<std::uint8_t> bytes;
  EXPECT_EQ(ReadWhole(drives, "A:deep\\NOTES.TXT", bytes), DriveResult::kOk);
  EXPECT_EQ(bytes, Bytes("deep notes\r\n"));
  EXPECT_EQ(ReadWhole(drives, "A:\\SUB", bytes), DriveResult::kRefused);  // a folder
  EXPECT_EQ(ReadWhole(drives, "A:\\NOPE.TXT", bytes), DriveResult::kFileNotFound);
  // The same operation reads a folder drive's file through the host.
  EXPECT_EQ(ReadWhole(drives, "C:\\drives.cfg", bytes), DriveResult::kOk);
  EXPECT_EQ(bytes, ReadBytes(dir_ / "drives.cfg"));

  std::vector<DriveEntry> entries;
  bool root = true;
  ASSERT_EQ(drives.ReadFolder("A:", entries, root), DriveResult::kOk);
  EXPECT_FALSE(root);
  ASSERT_GE(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, ".");
  EXPECT_EQ(entries[1].name, "..");
  EXPECT_NE(drives.ReadFolder("A:NOEXT", entries, root), DriveResult::kOk);

  // Damage on the disk: a folder whose first cluster is outside the volume
  // holds no path; a file whose chain loops is there but cannot be read.
  {
    FatVolume v;
    MemoryIo io = Load(v);
    std::vector<FatEntry> root_entries;
    ASSERT_EQ(ReadFatFolder(io, v, 0, root_entries), DriveResult::kOk);
    const std::vector<std::uint32_t> chain = Chain(io, v, Named(root_entries, "BIG.BIN")->cluster);
    SetFat(io, v, chain[1], chain[0]);
    const std::string_view raw = "SUB        ";
    const auto at = std::search(io.bytes.begin(), io.bytes.end(), raw.begin(), raw.end());
    ASSERT_NE(at, io.bytes.end());
    at[26] = 0xF0, at[27] = 0xFF;
    std::ofstream(img_, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(io.bytes.data()),
               static_cast<std::streamsize>(io.bytes.size()));
  }
  EXPECT_TRUE(drives.Resolve("A:\\BIG.BIN", true).ok());
  EXPECT_EQ(ReadWhole(drives, "A:\\BIG.BIN", bytes), DriveResult::kReadFault);
  EXPECT_TRUE(bytes.empty());
  {
    FatVolume v;
    MemoryIo io = Load(v);
    std::vector<FatEntry> root_entries;
    ASSERT_EQ(ReadFatFolder(io, v, 0, root_entries), DriveResult::kOk);
    EXPECT_EQ(ReadFatFile(io, v, *Named(root_entries, "BIG.BIN"), 100, bytes),
              DriveResult::kOk);  // before the loop
  }
  EXPECT_EQ(drives.Resolve("A:\\SUB\\NOEXT", true).error, "Path not found");
  EXPECT_EQ(ReadWhole(drives, "A:\\SUB\\NOEXT", bytes), DriveResult::kPathNotFound);
  EXPECT_NE(drives.ReadFolder("A:\\SUB", entries, root), DriveResult::kOk);
  EXPECT_FALSE(drives.ChangeDir("A:\\SUB\\DEEP"));

  // No image: nothing but the root.
  EXPECT_TRUE(drives.ChangeDir("B:\\"));
  EXPECT_FALSE(drives.ChangeDir("B:\\SUB"));
  EXPECT_EQ(drives.Resolve("B:\\README.TXT", true).error, "Path not found");
  EXPECT_NE(drives.ReadFolder("B:\\", entries, root), DriveResult::kOk);
  EXPECT_EQ(ReadWhole(drives, "B:\\README.TXT", bytes), DriveResult::kPathNotFound);
}

}  // namespace
}  // namespace cv3
