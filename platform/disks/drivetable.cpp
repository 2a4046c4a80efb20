#include "platform/disks/drivetable.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <vector>

#include "platform/disks/drive_dir.h"
#include "platform/disks/drive_image.h"
#include "platform/disks/hostfile.h"
#include "platform/pc/fixedtext.h"
#include "platform/pc/text.h"

namespace cv3 {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The kinds of drive a line can name, by their word. A kind more is a class
// more, a row more here and a case more in MakeDrive. The rows hold no
// maker function: a table of function pointers needs load-time relocations.
enum class DriveKind : std::uint8_t { kDir, kImage };
struct Kind {
  FixedText<5> word;
  DriveKind kind;
};
constexpr Kind kKinds[] = {{"dir", DriveKind::kDir}, {"image", DriveKind::kImage}};

const Kind* KindOf(std::string_view word) {
  for (const Kind& k : kKinds) {
    if (SameIgnoringCase(k.word, word)) return &k;
  }
  return nullptr;
}

// A drive line taken apart, as positions in the line, so the writer changes
// exactly what the reader read.
struct Pieces {
  TableLine line;
  std::size_t label_key = std::string_view::npos;  // where " label=" starts
  std::size_t keep_end = 0;                        // end of what precedes the label
};

std::optional<Pieces> Split(std::string_view raw) {
  const std::string_view line = Trim(raw);
  if (line.size() < 2 || AsciiUpper(line[0]) < 'A' || AsciiUpper(line[0]) > 'Z' || line[1] != ':')
    return std::nullopt;
  Pieces p;
  p.line.letter = AsciiUpper(line[0]);
  std::string_view rest = Trim(line.substr(2));
  const auto kind_end = rest.find_first_of(" \t");
  if (kind_end == std::string_view::npos) return std::nullopt;
  const Kind* kind = KindOf(rest.substr(0, kind_end));
  if (!kind) return std::nullopt;
  p.line.kind = kind->word;
  rest = Trim(rest.substr(kind_end));
  const std::size_t rest_at = static_cast<std::size_t>(rest.data() - raw.data());
  // A label may hold blanks, as DOS labels can; it runs to the line's end.
  std::size_t at = std::string_view::npos;
  for (const std::size_t a : {rest.rfind(" label="), rest.rfind("\tlabel=")}) {
    if (a != std::string_view::npos && (at == std::string_view::npos || a > at)) at = a;
  }
  if (at != std::string_view::npos) {
    std::string_view value = rest.substr(at + 7);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    p.line.label = std::string(value);
    p.label_key = rest_at + at;
    rest = Trim(rest.substr(0, at));
  }
  if (rest.size() > 3 && AsciiUpper(rest.substr(rest.size() - 2)) == "RO" &&
      IsBlank(rest[rest.size() - 3])) {
    p.line.read_only = true;
    rest = Trim(rest.substr(0, rest.size() - 2));
  }
  if (rest.empty()) return std::nullopt;
  p.line.path = std::string(rest);
  p.keep_end = at != std::string_view::npos
                   ? p.label_key
                   : static_cast<std::size_t>(line.data() - raw.data()) + line.size();
  return p;
}

// A file's folder and name.
std::pair<std::string, std::string> FolderAndName(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {".", path};
  return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

// The temporary file beside path says whose it is: .NAME.PID.tmp.
std::string TempName(const std::string& name, pid_t pid) {
  return "." + name + "." + std::to_string(pid) + ".tmp";
}

// Removes the temporary files beside path that writers which no longer run
// left (killed while writing); another live writer's is left alone.
void RemoveStaleTemps(const std::string& path) {
  const auto [folder, name] = FolderAndName(path);
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + name + ".";
  while (const dirent* e = ::readdir(dir)) {
    const std::string_view entry = e->d_name;
    if (entry.size() <= prefix.size() + 4 || entry.rfind(prefix, 0) != 0 ||
        entry.substr(entry.size() - 4) != ".tmp") {
      continue;
    }
    const std::string_view digits = entry.substr(prefix.size(), entry.size() - prefix.size() - 4);
    pid_t pid = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), pid);
    if (ec != std::errc() || end != digits.data() + digits.size() || pid <= 0) continue;
    if (pid == ::getpid() || (::kill(pid, 0) != 0 && errno == ESRCH)) {
      ::unlinkat(::dirfd(dir), e->d_name, 0);
    }
  }
  ::closedir(dir);
}

// Holds off the signals that end a program while a temporary file exists, so
// that it is renamed or removed before the program ends, never left.
class HeldEndSignals {
 public:
  HeldEndSignals() {
    sigset_t end;
    sigemptyset(&end);
    for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT}) sigaddset(&end, sig);
    pthread_sigmask(SIG_BLOCK, &end, &saved_);
  }
  ~HeldEndSignals() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  HeldEndSignals(const HeldEndSignals&) = delete;
  HeldEndSignals& operator=(const HeldEndSignals&) = delete;

 private:
  sigset_t saved_{};
};

// One writer of a table at a time: an exclusive lock on .NAME.lock beside
// it (the table itself is replaced by each write, so it cannot hold one).
class TableLock {
  static constexpr int kLockPollMs = 5;
  static constexpr int kLockWaitMs = 5000;

 public:
  explicit TableLock(const std::string& table) {
    const auto [folder, name] = FolderAndName(table);
    fd_ = ::open((folder + "/." + name + ".lock").c_str(),
                 O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd_ < 0) return;
    // A writer holds it for a moment; one that holds it for longer (stopped
    // with SIGSTOP) makes this change fail instead of hanging the program.
    for (int waited_ms = 0; ::flock(fd_, LOCK_EX | LOCK_NB) != 0; waited_ms += kLockPollMs) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited_ms >= kLockWaitMs) {
        ::close(fd_);
        fd_ = -1;
        return;
      }
      ::usleep(kLockPollMs * 1000);
    }
  }
  ~TableLock() {
    if (fd_ >= 0) ::close(fd_);  // and with it the lock
  }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace

std::optional<TableLine> ParseTableLine(std::string_view line) {
  std::optional<Pieces> p = Split(line);
  if (!p) return std::nullopt;
  return std::move(p->line);
}

std::unique_ptr<DosDrive> MakeDrive(TableLine& line, std::string path,
                                    const std::shared_ptr<DriveTable>& table) {
  const Kind* kind = KindOf(line.kind);
  if (!kind) return nullptr;
  switch (kind->kind) {
    case DriveKind::kDir:
      return std::make_unique<DirDrive>(line.letter, std::move(path), std::move(line.label),
                                        line.read_only, table);
    case DriveKind::kImage:
      return std::make_unique<ImageDrive>(line.letter, std::move(path), line.read_only);
  }
  return nullptr;
}

std::string LineWithLabel(std::string_view line, std::string_view label) {
  const std::optional<Pieces> p = Split(line);
  if (!p) return std::string(line);
  std::string out(line.substr(0, p->keep_end));
  while (!out.empty() && IsBlank(out.back())) out.pop_back();
  // A path that holds a label key of its own would read as path and label
  // once the line has none, and one that ends in a CR would lose it to the
  // line end: an empty label="" keeps such a path whole.
  const std::string& path = p->line.path;
  const bool keep_key = path.find(" label=") != std::string::npos ||
                        path.find("\tlabel=") != std::string::npos || path.back() == '\r';
  if (!label.empty() || keep_key) {
    out += " label=\"";
    out += label;
    out += '"';
  }
  return out;
}

std::string_view WithoutByteOrderMark(std::string_view text) {
  constexpr std::string_view kMark = "\xEF\xBB\xBF";
  return text.starts_with(kMark) ? text.substr(kMark.size()) : text;
}

std::optional<std::string> TableWithLabel(std::string_view text, char letter,
                                          std::string_view label) {
  const std::string_view lines = WithoutByteOrderMark(text);
  std::string out(text.substr(0, text.size() - lines.size()));
  text = lines;
  bool done = false;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    const std::string_view whole = text.substr(start, end - start);
    std::string_view line = whole;
    std::string_view ending;
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1), ending = "\n";
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1), ending = "\r\n";
    const std::optional<TableLine> parsed = done ? std::nullopt : ParseTableLine(line);
    if (parsed && parsed->letter == AsciiUpper(letter)) {
      out += LineWithLabel(line, label);
      out += ending;
      done = true;
    } else {
      out += whole;
    }
    start = end;
  }
  if (!done) return std::nullopt;
  return out;
}

std::optional<std::string> WriteTempBeside(const std::string& path, std::string_view text) {
  const auto [folder, name] = FolderAndName(path);
  const std::string temp = folder + "/" + TempName(name, ::getpid());
  // Readable by the user only until it takes the mode of the file it
  // replaces. One left by an earlier process of this number is stale.
  const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = ::open(temp.c_str(), flags, 0600);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
    fd = ::open(temp.c_str(), flags, 0600);
  if (fd < 0) return std::nullopt;
  bool ok = WriteAll(fd, text);
  struct stat st {};
  if (ok && ::stat(path.c_str(), &st) == 0) ok = ::fchmod(fd, st.st_mode & 07777) == 0;
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok) {
    ::unlink(temp.c_str());
    return std::nullopt;
  }
  return temp;
}

bool CommitTemp(const std::string& temp, const std::string& path) {
  if (::rename(temp.c_str(), path.c_str()) != 0) {
    ::unlink(temp.c_str());
    return false;
  }
  const std::size_t slash = path.rfind('/');
  const std::string dir = slash == std::string::npos ? "."
                          : slash == 0               ? "/"
                                                     : path.substr(0, slash);
  if (const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
  return true;
}

DriveResult DriveTable::StoreLabel(char letter, std::string_view label) {
  constexpr DriveResult kFailed = DriveResult::kGeneralFailure;
  // A table that is a link (into the user's dotfiles, say) stays one: the
  // file it names is the one replaced, and the lock is beside it.
  std::string target = file_;
  if (char* real = ::realpath(file_.c_str(), nullptr)) {
    target = real;
    std::free(real);
  }
  const HeldEndSignals held;
  const TableLock lock(target);
  if (!lock.held()) return kFailed;
  // Read again under the lock: another program may have changed another
  // drive's line since the start, and that change stays. A table made since
  // the start (by another program's first label) is read the same way.
  std::string text;
  if (std::optional<std::string> read = ReadRegularFile(file_)) {
    text = std::move(*read);
    in_use_ = true;
  } else {
    if (in_use_ || ::access(file_.c_str(), F_OK) == 0 || default_text_.empty()) return kFailed;
    text = default_text_;
  }
  const std::optional<std::string> out = TableWithLabel(text, letter, label);
  if (!out) return kFailed;
  RemoveStaleTemps(target);
  const std::optional<std::string> temp = WriteTempBeside(target, *out);
  if (!temp || !CommitTemp(*temp, target)) return kFailed;
  in_use_ = true;
  return DriveResult::kOk;
}

}  // namespace cv3
