#include "platform/disks/dosdrives.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "platform/disks/drive_dir.h"
#include "platform/disks/drive_image.h"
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

bool Inside(const fs::path& real, const fs::path& root_real) {
  const std::string& r = real.native();
  const std::string& root = root_real.native();
  if (r == root || root == "/") return true;
  return r.size() > root.size() && r.compare(0, root.size(), root) == 0 && r[root.size()] == '/';
}

// The name under which `name` stands in the host directory `dir`: the exact
// name when it exists, else an entry that differs only in case (the first in
// byte order, so the choice does not depend on the directory's order).
std::optional<std::string> MatchEntry(const std::string& dir, const std::string& name) {
  std::error_code ec;
  if (fs::symlink_status(Join(dir, name), ec).type() != fs::file_type::not_found && !ec)
    return name;
  std::optional<std::string> best;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string entry = it->path().filename().native();
    if (SameIgnoringCase(entry, name) && (!best || entry < *best)) best = std::move(entry);
  }
  return best;
}

std::optional<fs::path> RealPath(const std::string& path) {
  std::error_code ec;
  fs::path real = fs::canonical(path, ec);
  if (ec) return std::nullopt;
  return real;
}

DosPath Error(std::string_view text) { return DosPath{{}, std::string(text)}; }

std::string TableFile(const std::string& root, const std::string& drives_file) {
  return drives_file.empty() ? Join(RootText(root), kTableName) : drives_file;
}

// The default table as lines of a table file, for the first label stored
// without one; empty when a folder's name cannot stand on a table line (a
// line end in it would add a drive of its own, outer blanks would be lost).
std::string DefaultTableText(const std::string& root, const std::string& home,
                             const std::string& install) {
  std::string text;
  for (const auto& [letter, path] : {std::pair{'C', RootText(root)}, std::pair{'D', RootText(home)},
                                     std::pair{'S', RootText(install)}}) {
    if (path.empty()) continue;
    if (path.find_first_of("\r\n") != std::string::npos || Trim(path) != path) return {};
    text += std::string(1, letter) + ": dir " + path + (letter == 'S' ? " ro\n" : "\n");
  }
  return text;
}

}  // namespace

DosDrives::DosDrives(std::string root, std::string drives_file, std::string home,
                     std::string install)
    : table_(TableFile(root, drives_file), false, DefaultTableText(root, home, install)) {
  if (const std::optional<std::string> text = ReadRegularFile(table_.file())) {
    table_ = DriveTable(table_.file(), true, {});
    ReadTable(table_.file(), *text);
  } else {
    drives_.push_back(std::make_unique<DirDrive>('C', RootText(std::move(root)), "", false));
    if (!home.empty())
      drives_.push_back(std::make_unique<DirDrive>('D', RootText(std::move(home)), "", false));
    if (!install.empty())
      drives_.push_back(std::make_unique<DirDrive>('S', RootText(std::move(install)), "", true));
  }
  if (!Drive('C') && !drives_.empty()) current_ = drives_.front()->letter;
}

// One drive a line (see drivetable.h). A line that does not read that way (a
// comment, a typo) is passed over, so one bad line never costs the other
// drives; the first line for a letter wins. Relative paths are taken from
// the table's own folder.
void DosDrives::ReadTable(const std::string& file, std::string_view text) {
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
    fs::path path(line->path);
    if (path.is_relative() && !base.empty()) path = base / path;
    if (line->kind == DosDrive::Kind::kDir) {
      drives_.push_back(std::make_unique<DirDrive>(line->letter, RootText(path.native()),
                                                   std::move(line->label), line->read_only));
    } else {
      drives_.push_back(std::make_unique<ImageDrive>(line->letter, path.native(), line->read_only));
    }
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
  if (!parsed) return Error(kPathNotFound);
  const DosDrive& drive = *parsed->drive;
  if (drive.kind == DosDrive::Kind::kImage) {
    FatEntry entry;
    FatFound found = FatFound::kNoPath;
    if (static_cast<const ImageDrive&>(drive).Find(parsed->parts, entry, found) !=
            DriveResult::kOk ||
        found == FatFound::kNoPath)
      return Error(kPathNotFound);
    if (found == FatFound::kLastMissing) return Error(kFileNotFound);
    return DosPath{};
  }
  const std::optional<fs::path> root_real = RealPath(drive.path);
  std::error_code ec;
  if (!root_real || !fs::is_directory(*root_real, ec)) return Error(kPathNotFound);

  std::string host = drive.path;
  const std::vector<std::string>& parts = parsed->parts;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size();
    // Where the path is refused, it is as if the entry were not there.
    const std::string_view missing = last && must_exist ? kFileNotFound : kPathNotFound;
    const std::optional<std::string> name = MatchEntry(host, parts[i]);
    if (!name) {
      if (!last || must_exist) return Error(missing);
      return DosPath{Join(host, parts[i]), {}};  // a file yet to be made
    }
    host = Join(host, *name);
    // A link that leads out of the drive (or nowhere) is refused; checked at
    // every step, so no directory outside the drive is ever looked into.
    const std::optional<fs::path> real = RealPath(host);
    if (!real || !Inside(*real, *root_real)) return Error(last ? missing : kPathNotFound);
    if (!last && !fs::is_directory(*real, ec)) return Error(kPathNotFound);
  }
  return DosPath{host, {}};
}

bool DosDrives::ChangeDir(std::string_view dos_path) {
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (!parsed) return false;
  if (parsed->drive->kind == DosDrive::Kind::kImage) {
    // The root of an image is there whatever the disk holds, as the label
    // services need it.
    FatEntry entry;
    FatFound found = FatFound::kNoPath;
    if (!parsed->parts.empty() &&
        (static_cast<const ImageDrive&>(*parsed->drive).Find(parsed->parts, entry, found) !=
             DriveResult::kOk ||
         found != FatFound::kEntry || (entry.attribute & kAttrDirectory) == 0))
      return false;
  } else {
    const DosPath r = Resolve(dos_path, true);
    std::error_code ec;
    if (!r.ok() || !fs::is_directory(r.host, ec)) return false;
  }
  // DOS keeps the current directory in upper case.
  std::string dir;
  for (const std::string& part : parsed->parts) {
    dir += '\\';
    for (char c : part) dir.push_back(AsciiUpper(c));
  }
  if (dir.empty()) dir.push_back('\\');
  parsed->drive->current_dir = std::move(dir);
  return true;
}

const DosDrive* DosDrives::DriveOf(std::string_view dos_path) const {
  const std::optional<Parsed> parsed = Parse(dos_path);
  return parsed ? parsed->drive : nullptr;
}

bool DosDrives::ReadImageFolder(std::string_view dos_path, std::vector<FatEntry>& entries,
                                bool& root) const {
  entries.clear();
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (!parsed || parsed->drive->kind != DosDrive::Kind::kImage) return false;
  root = parsed->parts.empty();
  FatEntry entry;
  FatFound found = FatFound::kNoPath;
  return static_cast<const ImageDrive&>(*parsed->drive)
                 .ReadFolder(parsed->parts, entries, entry, found) == DriveResult::kOk &&
         found == FatFound::kEntry && (entry.attribute & kAttrDirectory) != 0;
}

DosDrives::ImageFileRead DosDrives::ReadImageFile(std::string_view dos_path, std::uint64_t limit,
                                                  std::vector<std::uint8_t>& bytes) const {
  bytes.clear();
  const std::optional<Parsed> parsed = Parse(dos_path);
  if (!parsed) return {std::string(kPathNotFound), false};
  if (parsed->drive->kind != DosDrive::Kind::kImage) return {};
  FatEntry entry;
  FatFound found = FatFound::kNoPath;
  const DriveResult e = static_cast<const ImageDrive&>(*parsed->drive)
                            .ReadFile(parsed->parts, limit, bytes, entry, found);
  // A disk that cannot be read holds no path, as Resolve has it; a file
  // whose chain breaks is there but cannot be read.
  if (found == FatFound::kNoPath) return {std::string(kPathNotFound), false};
  if (found == FatFound::kLastMissing) return {std::string(kFileNotFound), false};
  return {{}, e == DriveResult::kOk && (entry.attribute & kAttrDirectory) == 0};
}

DriveResult DosDrives::SetLabel(char letter, std::string_view label, const DateTime& now) {
  DosDrive* drive = MutableDrive(letter);
  if (!drive) return DriveResult::kInvalidDrive;
  if (drive->read_only) return DriveResult::kWriteProtected;
  return drive->WriteLabel(label, now, table_);
}

}  // namespace cv3
