// The directory search, the directory table and the list window of the
// shared utility module.
#include "services/util_files.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/disks/dosdrives.h"
#include "platform/disks/dosname.h"
#include "platform/pc/text.h"
#include "services/util_screen.h"
#include "toolkit/box.h"
#include "toolkit/numtext.h"
#include "toolkit/video.h"

namespace cv3 {

// A DOS directory search under way (find first, then find next): what it
// gives out, in order. Its find record keeps the serial and how far it got,
// as a DOS find area keeps its search.
struct DirSearch {
  std::uint32_t serial = 0;
  std::uint8_t mask = 0;
  std::string folder;  // the DOS path the names are appended to
  // The entries read when the search began, the label first in a root.
  std::vector<DriveEntry> entries;
};

// The latest searches of a machine; older ones are forgotten.
struct DirSearches {
  std::vector<DirSearch> latest;
};

namespace {

// ---- The find area ------------------------------------------------------------

// Offsets in the find area. The first 21 bytes are the search's own: DOS
// keeps its search there, and so do we (the drive letter, the mask, the
// search's serial and the index of the next entry), and the entry's true
// size in 7 bytes, which the 32-bit size field cannot hold from 4 GiB on.
constexpr std::size_t kDriveAt = 0, kMaskAt = 1, kSerialAt = 2, kNextAt = 6, kTrueSizeAt = 14;
constexpr std::uint64_t kMostTrueSize = (std::uint64_t{1} << 56) - 1;
constexpr std::size_t kAttributeAt = 21, kTimeAt = 22, kDateAt = 24, kSizeAt = 26, kNameAt = 30;
// The name field holds 12 characters and its NUL.
constexpr std::size_t kMaxNameLength = 12;
// Searches a program keeps going at once; an older one then reads as ended.
constexpr std::size_t kMaxSearches = 8;

constexpr std::int16_t kFound = 0, kNoMore = 1, kBadRecord = 2;
constexpr std::uint8_t kLabelOnly = kAttrVolumeLabel;

void PutWord(std::string& record, std::size_t at, std::uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    record[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}
std::uint32_t GetWord(std::string_view record, std::size_t at, int bytes) {
  std::uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i)
    value = value << 8 | static_cast<std::uint8_t>(record[at + static_cast<std::size_t>(i)]);
  return value;
}
void PutTrueSize(std::string& record, std::uint64_t size) {
  size = std::min(size, kMostTrueSize);
  for (std::size_t i = 0; i < 7; ++i) record[kTrueSizeAt + i] = static_cast<char>(size >> (8 * i));
}
std::uint64_t GetTrueSize(std::string_view record) {
  std::uint64_t value = 0;
  for (std::size_t i = 7; i-- > 0;)
    value = value << 8 | static_cast<std::uint8_t>(record[kTrueSizeAt + i]);
  return value;
}

// A DOS name holds at most 12 characters (8, a dot and 3), all the name
// field carries; the drives give out no other (a host folder's long names
// under their aliases).
bool HasDosName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxNameLength && name.find('\0') == std::string::npos;
}

void FillWords(std::string& record, std::uint8_t attribute, std::uint16_t time_word,
               std::uint16_t date_word, std::uint64_t size, std::string_view name) {
  record[kAttributeAt] = static_cast<char>(attribute);
  PutWord(record, kTimeAt, time_word, 2);
  PutWord(record, kDateAt, date_word, 2);
  // The size field holds 32 bits: a larger file shows the largest size
  // there, to every caller that reads the record as DOS has it, and its true
  // size beside it, for the list.
  PutWord(record, kSizeAt, static_cast<std::uint32_t>(std::min<std::uint64_t>(size, 0xFFFFFFFF)),
          4);
  PutTrueSize(record, size);
  std::fill(record.begin() + kNameAt, record.end(), '\0');
  std::copy(name.begin(), name.end(), record.begin() + kNameAt);
}

// Whether DOS gives out an entry with these attributes to a search with
// this mask.
bool MaskLetsIn(std::uint8_t attribute, std::uint8_t mask) {
  if (mask == kLabelOnly) return (attribute & kAttrVolumeLabel) != 0;
  const std::uint8_t special = kAttrHidden | kAttrSystem | kAttrDirectory | kAttrVolumeLabel;
  return (attribute & special & ~mask) == 0;
}

// A volume label as a directory entry names it: 8 characters, a dot, the
// rest.
std::string LabelEntryName(const std::string& label) {
  if (label.size() <= 8) return label;
  return label.substr(0, 8) + "." + label.substr(8);
}

// Writes the entry at the search's index (and moves the index on) into the
// record; false when the search has given out everything.
bool NextEntry(Machine& m, const DirSearch& search, std::string& record) {
  for (std::uint32_t next = GetWord(record, kNextAt, 4);; ++next) {
    if (next >= search.entries.size()) {
      PutWord(record, kNextAt, next, 4);
      return false;
    }
    DriveEntry e = search.entries[next];
    // An entry gone since the search began, or one that leads out of the
    // drive now, is not given out; the label is the drive's.
    if ((e.attribute & kAttrVolumeLabel) == 0) {
      if (!m.drives.Refresh(search.folder + e.name, e)) continue;
      if (e.name == "." || e.name == "..") e.attribute |= kAttrDirectory;
      if (e.attribute & kAttrDirectory) e.size = 0;
    }
    if (!MaskLetsIn(e.attribute, search.mask)) continue;
    FillWords(record, e.attribute, e.time, e.date, e.size, e.name);
    PutWord(record, kNextAt, next + 1, 4);
    return true;
  }
}

// The entries of the folder the pattern names that the search gives out, in
// the drive's order ("." and ".." first in a sub-folder), the label first in
// a root. False when the path names no folder or the disk cannot be read.
bool ReadSearch(Machine& m, const std::string& dir_path, std::string_view names,
                DirSearch& search) {
  std::vector<DriveEntry> entries;
  bool root = false;
  if (m.drives.ReadFolder(dir_path, entries, root) != DriveResult::kOk) return false;
  if (root && (search.mask & kAttrVolumeLabel)) {
    // The first label entry is the disk's label, as the label services read
    // it; its entry carries its date.
    const auto entry = std::find_if(entries.begin(), entries.end(), [](const DriveEntry& e) {
      return (e.attribute & kAttrVolumeLabel) != 0;
    });
    if (entry != entries.end() && DosWildcardMatches(names, LabelEntryName(entry->name))) {
      DriveEntry shown = *entry;
      shown.name = LabelEntryName(entry->name);
      shown.attribute = kAttrVolumeLabel;
      shown.size = 0;
      search.entries.push_back(std::move(shown));
    }
  }
  if (search.mask == kLabelOnly) return true;
  for (DriveEntry& e : entries) {
    // Labels are given out only as the root's label, above.
    if ((e.attribute & kAttrVolumeLabel) == 0 && HasDosName(e.name) &&
        DosWildcardMatches(names, e.name)) {
      if (e.attribute & kAttrDirectory) e.size = 0;
      search.entries.push_back(std::move(e));
    }
  }
  return true;
}

const DirSearch* FindSearch(const Machine& m, std::uint32_t serial) {
  if (!m.dir_searches) return nullptr;
  for (const DirSearch& s : m.dir_searches->latest) {
    if (s.serial == serial) return &s;
  }
  return nullptr;
}

// ---- Texts of an entry -------------------------------------------------------

std::string Digits(unsigned value, std::size_t width, char fill) {
  std::string s = std::to_string(value);
  if (s.size() < width) s.insert(0, width - s.size(), fill);
  return s;
}

std::string Padded(std::string text, std::size_t width) {
  if (text.size() < width) text.resize(width, ' ');
  return text;
}

std::string SizeText(std::uint64_t size) {
  return size <= 0x7FFFFFFF ? NumberText(static_cast<std::int32_t>(size))
                            : NumberText(static_cast<double>(size));
}

// The 7-character size field. A size of more than 7 digits would push the
// line past its width and into the window's divider, so it is shown in
// kilobytes, or megabytes, rounded up; from 1,000,000 megabytes on (about a
// terabyte) in gigabytes, which the field still holds.
std::string SizeField(const DirRow& row) {
  const std::string& attributes = row[4];
  if (attributes.find('V') != std::string::npos) return "  <VOL>";
  if (attributes.find('D') != std::string::npos) return "  <DIR>";
  std::string digits(Trim(row[3], " "));
  if (digits.size() > 7) {
    const double bytes = ValueOf(digits);
    const double kb = std::ceil(bytes / 1024);
    const double mb = std::ceil(bytes / 1048576);
    digits = kb <= 999999 ? std::to_string(static_cast<long long>(kb)) + "K"
             : mb <= 999999
                 ? std::to_string(static_cast<long long>(mb)) + "M"
                 : std::to_string(static_cast<long long>(std::ceil(bytes / 1073741824))) + "G";
  }
  if (digits.size() < 7) digits.insert(0, 7 - digits.size(), ' ');
  return digits;
}

// ---- The list window ------------------------------------------------------------

constexpr std::uint8_t kHighlight = 112;
constexpr std::uint8_t kEnter = 13;

class ListWindow {
 public:
  ListWindow(Machine& m, int top, int left, int text_colour, int frame_colour, int background,
             int count, int visible, int width, const std::vector<std::string>& lines,
             std::string& marks, bool marking)
      : m_(m),
        top_(top),
        left_(left),
        text_(text_colour),
        frame_(frame_colour),
        bg_(background),
        n_(count),
        v_(visible),
        w_(width),
        lines_(lines),
        marks_(marks),
        marking_(marking) {}

  void Draw(int frame_style, std::string_view title, std::string_view footer) {
    DrawBox(m_, top_, left_, top_ + v_ + 1, left_ + w_ + 5, frame_style, frame_, bg_, title);
    DrawDivider(m_, top_, left_ + w_ + 3, top_ + v_ + 1, left_ + w_ + 3,
                VerticalDividerStyle(frame_style), frame_, bg_);
    // In the bottom frame line where the title stands in the top one.
    if (!footer.empty())
      FastPrint(m_, footer.substr(0, static_cast<std::size_t>(w_ + 2)), top_ + v_ + 1, left_ + 3,
                PcAttribute(frame_, bg_));
  }

  // Opens at line `start` (1 when out of range), as near the middle of the
  // window as the list allows.
  void StartAt(int start) {
    if (start < 1 || start > n_) return;
    l_ = start;
    o_ = std::clamp(start - v_ / 2, 1, std::max(1, n_ - v_ + 1));
    row_ = l_ - o_ + 1;
  }

  int Run() {
    bool full = true;
    for (;;) {
      if (full) {
        for (int i = 1; i <= v_; ++i) ShowAt(m_, top_ + i, left_ + 1, text_, bg_, Form(o_ + i - 1));
      }
      FastPrint(m_, Form(l_), top_ + row_, left_ + 1, kHighlight);
      UpdateIndicator();
      full = Key();
      if (chosen_ != 0) return chosen_;
    }
  }

 private:
  // One key; true when the page is to be drawn again in full.
  bool Key() {
    for (;;) {
      const std::string key = m_.console.WaitKeyCode();
      const auto last = static_cast<std::uint8_t>(key.back());
      if (key.size() == 1) {
        if (last == ' ' && marking_) {
          char& mark = marks_[static_cast<std::size_t>(l_ - 1)];
          mark = mark == '1' ? '0' : '1';
          return true;
        }
        if (last == kEnter) {
          chosen_ = l_;
          return false;
        }
        RefusalTone(m_);
        continue;
      }
      switch (last) {
        case scan::kDown:
          if (l_ == n_) break;
          Unhighlight();
          ++l_;
          if (++row_ > v_) {
            row_ = v_;
            ++o_;
            ScrollRegion(m_, top_ + 1, left_ + 1, top_ + v_, left_ + w_ + 2, 1, 1, Form(l_));
          }
          return false;
        case scan::kUp:
          if (l_ == 1) break;
          Unhighlight();
          --l_;
          if (--row_ < 1) {
            row_ = 1;
            --o_;
            ScrollRegion(m_, top_ + 1, left_ + 1, top_ + v_, left_ + w_ + 2, 1, -1, Form(l_));
          }
          return false;
        case scan::kHome:
          if (l_ == 1) break;
          l_ = row_ = o_ = 1;
          return true;
        case scan::kEnd:
          if (l_ == n_) break;
          l_ = n_;
          if (v_ < n_) {
            row_ = v_;
            o_ = n_ - v_ + 1;
          } else {
            row_ = n_;
            o_ = 1;
          }
          return true;
        case scan::kPgUp:
          o_ -= v_;
          if (o_ < 1) {
            o_ = 1;
            RefusalTone(m_);
          }
          l_ = row_ + o_ - 1;
          return true;
        case scan::kPgDn:
          o_ += v_;
          if (o_ > n_ - v_ + 1) {
            o_ = n_ - v_ + 1;
            RefusalTone(m_);
          }
          l_ = row_ + o_ - 1;
          return true;
        default:
          break;
      }
      RefusalTone(m_);
    }
  }

  // Line i between its marks, or between blanks.
  std::string Form(int i) const {
    const bool marked = marks_[static_cast<std::size_t>(i - 1)] == '1';
    std::string line = lines_[static_cast<std::size_t>(i - 1)];
    line.resize(static_cast<std::size_t>(w_), ' ');
    return (marked ? ">" : " ") + line + (marked ? "<" : " ");
  }

  void Unhighlight() { FastPrint(m_, Form(l_), top_ + row_, left_ + 1, PcAttribute(text_, bg_)); }

  void UpdateIndicator() {
    const int column = left_ + w_ + 4;
    if (indicator_row_ != 0)
      FastPrint(m_, " ", top_ + indicator_row_, column, PcAttribute(frame_, bg_));
    char symbol = '\x12';  // between
    if (l_ == 1) symbol = '\x19';
    if (l_ == n_) symbol = '\x18';
    if (n_ == 1) symbol = '\x08';
    int row = 1;
    if (!(n_ == 1 || (l_ == 1 && o_ == 1))) {
      const float per_row = static_cast<float>(n_) / static_cast<float>(v_);
      row = static_cast<int>(std::floor(static_cast<float>(l_) / per_row + 0.5f));
      row = std::clamp(row, 1, v_);
    }
    indicator_row_ = row;
    FastPrint(m_, std::string(1, symbol), top_ + row, column, PcAttribute(frame_, bg_));
  }

  Machine& m_;
  const int top_, left_, text_, frame_, bg_, n_, v_, w_;
  const std::vector<std::string>& lines_;
  std::string& marks_;
  const bool marking_;
  int l_ = 1, row_ = 1, o_ = 1;  // current line, its row, the first line shown
  int indicator_row_ = 0;        // 0: none drawn yet
  int chosen_ = 0;
};

}  // namespace

// ---- The directory search -------------------------------------------------------

void FindFirstEntry(Machine& m, std::string_view pattern, int mask, std::string& record,
                    std::int16_t& error) {
  record.assign(kFindRecordSize, ' ');
  error = kNoMore;
  // The folder part keeps the pattern's own form ("C:", "C:\CORV310\", ""),
  // so an entry's DOS path is that part and its name.
  const std::size_t cut = pattern.find_last_of("\\/:");
  const std::string folder(cut == std::string_view::npos ? "" : pattern.substr(0, cut + 1));
  const std::string_view names = pattern.substr(folder.size());
  if (names.empty()) return;
  const char letter =
      folder.size() >= 2 && folder[1] == ':' ? AsciiUpper(folder[0]) : m.drives.CurrentDrive();
  const DosDrive* drive = m.drives.Drive(letter);
  if (drive == nullptr) return;
  const std::string dir_path = folder.empty() || folder.back() == ':' ? folder + "." : folder;

  DirSearch search;
  if (!m.dir_searches) m.dir_searches = std::make_shared<DirSearches>();
  std::vector<DirSearch>& latest = m.dir_searches->latest;
  search.serial = latest.empty() ? 1 : latest.back().serial + 1;
  search.mask = static_cast<std::uint8_t>(mask & 0x3F);
  search.folder = folder;
  if (!ReadSearch(m, dir_path, names, search)) return;

  record[kDriveAt] = letter;
  record[kMaskAt] = static_cast<char>(search.mask);
  PutWord(record, kSerialAt, search.serial, 4);
  PutWord(record, kNextAt, 0, 4);
  PutWord(record, 10, 0, 4);
  if (latest.size() >= kMaxSearches) latest.erase(latest.begin());
  latest.push_back(std::move(search));
  if (NextEntry(m, latest.back(), record)) error = kFound;
}

void FindNextEntry(Machine& m, std::string& record, int /*mask*/, std::int16_t& error) {
  // The mask is the one the search began with, kept in the record, as DOS
  // keeps it.
  if (record.size() != kFindRecordSize) {
    error = kBadRecord;
    return;
  }
  const DirSearch* search = FindSearch(m, GetWord(record, kSerialAt, 4));
  error = search != nullptr && NextEntry(m, *search, record) ? kFound : kNoMore;
}

void CurrentDirectory(Machine& m, std::string& drive) {
  const char letter = drive.empty() ? m.drives.CurrentDrive() : AsciiUpper(drive.front());
  const std::string dir = m.drives.Drive(letter) ? m.drives.CurrentDir(letter) : std::string();
  if (dir.empty()) {
    drive.clear();
    return;
  }
  drive = std::string(1, letter) + ":\\" + dir.substr(dir.front() == '\\' ? 1 : 0);
}

FindEntry ParseFindRecord(std::string_view record) {
  FindEntry e;
  if (record.size() < kFindRecordSize) return e;
  e.attribute = static_cast<std::uint8_t>(record[kAttributeAt]);
  const std::uint32_t t = GetWord(record, kTimeAt, 2);
  unsigned hours = t >> 11;
  const unsigned minutes = (t >> 5) & 0x3F, seconds = 2 * (t & 0x1F);
  std::string suffix = "am";
  if (hours > 11) {
    hours -= 12;
    suffix = "pm";
  }
  if (hours == 0) hours = 12;
  e.time = Digits(hours, 2, ' ') + ":" + Digits(minutes, 2, '0') + ":" + Digits(seconds, 2, '0') +
           suffix;
  const std::uint32_t d = GetWord(record, kDateAt, 2);
  e.date = Digits(d >> 5 & 0x0F, 2, ' ') + "-" + Digits(d & 0x1F, 2, '0') + "-" +
           std::to_string((d >> 9) + 1980);
  e.size = GetWord(record, kSizeAt, 4);
  // Only a full 32-bit field has more behind it.
  e.true_size =
      e.size == 0xFFFFFFFF ? std::max<std::uint64_t>(e.size, GetTrueSize(record)) : e.size;
  // The name field holds 12 characters and a NUL; a record without the NUL
  // still gives no more than 12.
  const std::string_view name = record.substr(kNameAt, kMaxNameLength);
  e.name = Padded(std::string(name.substr(0, name.find('\0'))), kMaxNameLength);
  return e;
}

int ScanDirectory(Machine& m, std::string& pattern, DirTable& table, std::string_view filter) {
  table.clear();
  if (pattern.empty()) {
    std::string dir;
    CurrentDirectory(m, dir);
    pattern = dir + (dir.size() == 3 ? "*.*" : "\\*.*");
  }
  const std::string letters = AsciiUpper(filter);
  const auto wants = [&letters](char letter) { return letters.find(letter) != std::string::npos; };
  std::string record;
  std::int16_t error = 0;
  for (FindFirstEntry(m, pattern, 63, record, error); error == 0;
       FindNextEntry(m, record, 63, error)) {
    const FindEntry e = ParseFindRecord(record);
    bool take = wants('N') && e.attribute == 0;
    for (std::size_t bit = 0; bit < kAttributeLetters.size() && !take; ++bit)
      take = wants(kAttributeLetters[bit]) && (e.attribute >> bit & 1);
    if (!take) continue;
    table.push_back(
        DirRow{e.name, e.date, e.time, SizeText(e.true_size), AttributeText(e.attribute)});
  }
  return static_cast<int>(table.size());
}

// ---- Display lines ------------------------------------------------------------------

std::string FileListLine(const DirRow& row, int layout) {
  const std::string name = Padded(row[0], kMaxNameLength);
  if (layout < 1 || layout > 3) return name;
  std::string line = name + "  " + SizeField(row);
  if (layout >= 2) line += "  " + Padded(row[1], 10) + "  " + Padded(row[2], 10);
  if (layout == 3) line += "  " + Padded(row[4], 6);
  return line;
}

int FileListWidth(int layout) {
  switch (layout) {
    case 1:
      return 21;
    case 2:
      return 45;
    case 3:
      return 53;
    default:
      return 14;
  }
}

std::string_view FileListTitle(int layout) {
  switch (layout) {
    case 1:
      return "[FileName  -  Size]";
    case 2:
      return "[FileName  -   Size   -   Date   -   Time]";
    case 3:
      return "[FileName  -   Size   -   Date   -   Time  -   Attr]";
    default:
      return "[FileName]";
  }
}

void FileListLines(Machine& m, int top, int left, int text_colour, int frame_colour, int background,
                   int frame_style, int layout, int& visible, const DirTable& table, int& chosen,
                   std::string& marks, int start) {
  int rows = 0;
  while (rows < static_cast<int>(table.size()) && !table[static_cast<std::size_t>(rows)][0].empty())
    ++rows;
  if (rows == 0) {
    chosen = 0;
    return;
  }
  const int count = std::min(rows, kMaxListLines);
  std::vector<std::string> lines;
  lines.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    lines.push_back(FileListLine(table[static_cast<std::size_t>(i)], layout));
  if (visible > count) visible = count;
  const int width = FileListWidth(layout);
  std::string title(FileListTitle(layout));
  std::string footer;
  if (rows > count) {
    // The rows that do not fit are counted in the title; when the note does
    // not fit beside the headings it goes in the bottom frame line, so the
    // headings stay.
    const std::string note = std::to_string(rows - count) + " left out";
    const std::string both = title.substr(0, title.size() - 1) + " - " + note + "]";
    if (static_cast<int>(both.size()) <= width + 2) {
      title = both;
    } else {
      footer = "[" + note + "]";
    }
  }
  ChooseFromList(m, top, left, text_colour, frame_colour, background, frame_style, count, visible,
                 width, lines, title, chosen, marks, start, footer);
}

void ChooseFromList(Machine& m, int top, int left, int text_colour, int frame_colour,
                    int background, int frame_style, int count, int& visible, int width,
                    const std::vector<std::string>& lines, std::string_view title, int& chosen,
                    std::string& marks, int start, std::string_view footer) {
  const bool marking = marks == "Y" || marks == "y";
  // A list of no lines has nothing to choose: nothing is drawn.
  count = std::min(count, static_cast<int>(lines.size()));
  marks.assign(static_cast<std::size_t>(std::max(count, 0)), '0');
  if (count < 1) {
    chosen = 0;
    return;
  }
  if (count < visible) visible = count;
  visible = std::max(visible, 1);
  ListWindow window(m, top, left, text_colour, frame_colour, background, count, visible,
                    std::max(width, 0), lines, marks, marking);
  window.Draw(frame_style, title, footer);
  window.StartAt(start);
  chosen = window.Run();
}

}  // namespace cv3
