#include "platform/disks/dosdrives.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/disks/drive_dir.h"
#include "platform/disks/drive_image.h"
#include "platform/disks/drivetable.h"
#include "platform/pc/errtext.h"
#include "platform/pc/text.h"

namespace cv3 {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kTableName = "drives.cfg";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

std::string Join(const std::string& dir, std::string_view name) {
  std::string out = dir;
  if (out.empty() || out.back() != '/') out.push_back('/');
  out += name;
  return out;
}

// A drive's root as the table gives it, without trailing slashes ("/" stays).
std::string RootText(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string TableFile(const std::string& root, const std::string& drives_file) {
  return drives_file.empty() ? Join(RootText(root), kTableName) : drives_file;
}

// The default table's drives of the user's own as lines of a table file,
// for the first label stored without one; empty when a folder's name cannot
// stand on a table line (a line end in it would add a drive of its own,
// outer blanks would be lost). The install drive is not the user's to keep:
// installed elsewhere later, a kept S: would lead nowhere.
std::string DefaultTableText(const std::string& root, const std::string& home) {
  std::string text;
  for (const auto& [letter, path] :
       {std::pair{'C', RootText(root)}, std::pair{'D', RootText(home)}}) {
    if (path.empty()) continue;
    if (path.find_first_of("\r\n") != std::string::npos || Trim(path) != path) return {};
    text += std::string(1, letter) + ": dir " + path + "\n";
  }
  return text;
}

// The install folder of an installed suite.
constexpr char kInstallLetter = 'S';

// The current directory DOS keeps for a path's components: upper case.
std::string DosDirOf(const std::vector<std::string>& parts) {
  std::string dir;
  for (const std::string& part : parts) {
    dir += '\\';
    dir += AsciiUpper(part);
  }
  if (dir.empty()) dir.push_back('\\');
  return dir;
}

}  // namespace

DosDrives::DosDrives(std::string root, std::string drives_file, std::string home,
                     std::string install) {
  const std::string file = TableFile(root, drives_file);
  if (const std::optional<std::string> text = ReadRegularFile(file)) {
    table_ = std::make_shared<DriveTable>(file, true, std::string());
    ReadTable(file, *text, !install.empty());
  } else {
    table_ = std::make_shared<DriveTable>(file, false, DefaultTableText(root, home));
    drives_.push_back(std::make_unique<DirDrive>('C', std::move(root), "", false, table_));
    if (!home.empty())
      drives_.push_back(std::make_unique<DirDrive>('D', std::move(home), "", false, table_));
  }
  if (!install.empty()) {
    drives_.push_back(
        std::make_unique<DirDrive>(kInstallLetter, std::move(install), "", true, table_));
    std::sort(drives_.begin(), drives_.end(),
              [](const auto& a, const auto& b) { return a->letter < b->letter; });
  }
  if (!Drive('C') && !drives_.empty()) current_ = drives_.front()->letter;
}

// One drive a line (see drivetable.h). A line that does not read that way (a
// comment, a typo) is passed over, so one bad line never costs the other
// drives; the first line for a letter wins. Relative paths are taken from
// the table's own folder.
void DosDrives::ReadTable(const std::string& file, std::string_view text, bool installed) {
  text = WithoutByteOrderMark(text);
  const fs::path base = fs::path(file).parent_path();
  std::size_t number = 0;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view raw = text.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::optional<TableLine> line = ParseTableLine(raw);
    if (!line) {
      const std::string_view shown = Trim(raw, " \t\r");
      if (first_bad_line_ == 0 && !shown.empty() && shown.front() != '#') first_bad_line_ = number;
      continue;
    }
    if (Drive(line->letter)) continue;
    const std::string where = StderrText(file) + ", line " + std::to_string(number) + ": " +
                              StderrText(Trim(raw, " \t\r"));
    if (installed && line->letter == kInstallLetter) {
      if (install_line_.empty()) install_line_ = where;
      continue;
    }
    table_lines_.emplace_back(line->letter, where);
    fs::path path(line->path);
    if (path.is_relative() && !base.empty()) path = base / path;
    drives_.push_back(MakeDrive(*line, path.native(), table_));
  }
  std::sort(drives_.begin(), drives_.end(),
            [](const auto& a, const auto& b) { return a->letter < b->letter; });
}

const DosDrive* DosDrives::Drive(char letter) const { return MutableDrive(letter); }

DosDrive* DosDrives::MutableDrive(char letter) const {
  const char up = AsciiUpper(letter);
  for (const auto& d : drives_) {
    if (d->letter == up) return d.get();
  }
  return nullptr;
}

bool DosDrives::SelectDrive(char letter) {
  if (!Drive(letter)) return false;
  current_ = AsciiUpper(letter);
  return true;
}

std::string DosDrives::CurrentDir(char letter) const {
  const DosDrive* d = Drive(letter);
  return d ? d->current_dir : std::string();
}

std::optional<DosDrives::Parsed> DosDrives::Parse(std::string_view dos_path) const {
  char letter = current_;
  if (dos_path.size() >= 2 && dos_path[1] == ':') {
    if (!IsAsciiLetter(dos_path[0])) return std::nullopt;
    letter = dos_path[0];
    dos_path.remove_prefix(2);
  }
  // A colon belongs only behind the drive letter ("C::\x" names nothing), and
  // a NUL would end the name early on the host.
  if (dos_path.find_first_of(std::string_view(":\0", 2)) != std::string_view::npos)
    return std::nullopt;
  Parsed p;
  p.drive = MutableDrive(letter);
  if (!p.drive) return std::nullopt;

  auto add = [&p](std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
      while (i < text.size() && IsSeparator(text[i])) ++i;
      std::size_t j = i;
      while (j < text.size() && !IsSeparator(text[j])) ++j;
      const std::string_view part = text.substr(i, j - i);
      if (part == "..") {
        // At the root ".." stays at the root, as DOS has it.
        if (!p.parts.empty()) p.parts.pop_back();
      } else if (!part.empty() && part != ".") {
        p.parts.emplace_back(part);
      }
      i = j;
    }
  };
  if (dos_path.empty() || !IsSeparator(dos_path.front())) add(p.drive->current_dir);
  add(dos_path);
  return p;
}

DosPath DosDrives::Resolve(std::string_view dos_path, bool must_exist) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  DosPath p;
  const DriveResult r = parsed ? parsed->drive->Resolve(parsed->parts, must_exist, p.host)
                               : DriveResult::kPathNotFound;
  if (r != DriveResult::kOk) {
    p.host.clear();
    p.error = r == DriveResult::kFileNotFound ? kFileNotFound : kPathNotFound;
  }
  return p;
}

bool DosDrives::ChangeDir(std::string_view dos_path) {
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (!parsed || !parsed->drive->HasFolder(parsed->parts)) return false;
  // Kept as DOS names, as DOS keeps it: a folder entered by its host name
  // ("My Documents") is current as its alias.
  const std::optional<std::string> full = FullPath(dos_path);
  parsed->drive->current_dir = full ? full->substr(2) : DosDirOf(parsed->parts);
  return true;
}

std::optional<std::string> DosDrives::FullPath(std::string_view dos_path) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (!parsed) return std::nullopt;
  std::string full = std::string(1, parsed->drive->letter) + ":";
  if (parsed->parts.empty()) {
    DriveEntry root;
    if (parsed->drive->Find(parsed->parts, root) != DriveResult::kOk) return std::nullopt;
    return full + "\\";
  }
  for (std::size_t i = 1; i <= parsed->parts.size(); ++i) {
    DriveEntry entry;
    const DriveParts upto(parsed->parts.data(), i);
    if (parsed->drive->Find(upto, entry) != DriveResult::kOk) return std::nullopt;
    full += "\\" + entry.name;
  }
  return full;
}

const DosDrive* DosDrives::DriveOf(std::string_view dos_path) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed ? parsed->drive : nullptr;
}

DriveResult DosDrives::Find(std::string_view dos_path, DriveEntry& entry) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed ? parsed->drive->Find(parsed->parts, entry) : DriveResult::kPathNotFound;
}

DriveResult DosDrives::ReadFolder(std::string_view dos_path, std::vector<DriveEntry>& entries,
                                  bool& root) const {
  entries.clear();
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (!parsed) return DriveResult::kPathNotFound;
  root = parsed->parts.empty();
  return parsed->drive->ReadFolder(parsed->parts, entries);
}

bool DosDrives::Refresh(std::string_view dos_path, DriveEntry& entry) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed && parsed->drive->Refresh(parsed->parts, entry);
}

DriveResult DosDrives::OpenFile(std::string_view dos_path, std::unique_ptr<DriveFile>& file) const {
  file.reset();
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed ? parsed->drive->OpenFile(parsed->parts, file) : DriveResult::kPathNotFound;
}

DriveResult DosDrives::SetLabel(char letter, std::string_view label, const DateTime& now) {
  DosDrive* drive = MutableDrive(letter);
  if (!drive) return DriveResult::kInvalidDrive;
  // Each kind refuses a write on a read-only drive itself, after it has
  // seen whether a removal has anything to remove.
  return drive->WriteLabel(label, now);
}

std::string DosDrives::TableLineOf(char letter) const {
  for (const auto& [l, where] : table_lines_) {
    if (l == AsciiUpper(letter)) return where;
  }
  return {};
}

std::string DosDrives::table_file() const {
  return table_->in_use() ? table_->file() : std::string();
}

bool DosDrives::MakeDir(std::string_view dos_path) {
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed && parsed->drive->MakeDir(parsed->parts) == DriveResult::kOk;
}

bool DosDrives::RemoveDir(std::string_view dos_path) {
  const std::optional<Parsed> parsed = Parse(dos_path);
  // DOS removes neither a drive's root nor its current directory.
  return parsed && !parsed->parts.empty() &&
         DosDirOf(parsed->parts) != parsed->drive->current_dir &&
         parsed->drive->RemoveDir(parsed->parts) == DriveResult::kOk;
}

bool DosDrives::DeleteFile(std::string_view dos_path) {
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed && parsed->drive->DeleteFile(parsed->parts) == DriveResult::kOk;
}

std::optional<std::uint8_t> DosDrives::FileAttributes(std::string_view dos_path) const {
  DriveEntry entry;
  if (Find(dos_path, entry) != DriveResult::kOk) return std::nullopt;
  return static_cast<std::uint8_t>(entry.attribute & 0x3F);
}

bool DosDrives::SetFileAttributes(std::string_view dos_path, std::uint8_t attributes) {
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed && parsed->drive->SetAttributes(parsed->parts, attributes) == DriveResult::kOk;
}

}  // namespace cv3
