#include "platform/pc/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/disks/hostfile.h"
#include "platform/pc/errtext.h"
#include "platform/pc/text.h"

namespace cv3 {

namespace {

// A port that takes no byte for this long is a time-out, not a hang.
constexpr int kDeviceWaitMs = 5000;

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Runs a program with an argument vector (never a shell), feeding it input and
// collecting its output (with its standard error too when with_errors).
// Returns the exit status, or -1 when it could not run.
int RunArgv(const std::vector<std::string>& argv, std::string_view input, std::string* output,
            bool with_errors = false) {
  int in_pipe[2], out_pipe[2];
  if (pipe2(in_pipe, O_CLOEXEC) != 0) return -1;
  if (pipe2(out_pipe, O_CLOEXEC) != 0) {
    close(in_pipe[0]);
    close(in_pipe[1]);
    return -1;
  }
  const pid_t pid = fork();
  if (pid < 0) {
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1]}) close(fd);
    return -1;
  }
  if (pid == 0) {
    // The signals the terminal reads through its descriptor are held: lp
    // gets them as any program does.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    dup2(in_pipe[0], 0);
    dup2(out_pipe[1], 1);
    if (with_errors) {
      dup2(out_pipe[1], 2);
    } else if (const int devnull = open("/dev/null", O_WRONLY); devnull >= 0) {
      dup2(devnull, 2);
    }
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(in_pipe[0]);
  close(out_pipe[1]);
  WriteAll(in_pipe[1], input);  // what the program does not take, it does not get
  close(in_pipe[1]);
  char buf[4096];
  for (;;) {
    const ssize_t n = read(out_pipe[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    if (output) output->append(buf, static_cast<std::size_t>(n));
  }
  close(out_pipe[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

std::string PrinterFault(std::uint8_t status) {
  if (status & kPrnOutOfPaper) return "Out of paper";
  if (status & kPrnTimeout) return "Device timeout";
  return "Device fault";
}

std::uint8_t FilePrinter::Status() {
  if (access(path_.c_str(), W_OK) == 0) return kPrnReady;
  if (errno == ENOENT) {
    const auto slash = path_.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : path_.substr(0, slash + 1);
    if (access(dir.c_str(), W_OK) == 0) return kPrnReady;
  }
  return kPrnSelected | kPrnIoError;
}

std::optional<std::string> FilePrinter::Write(std::string_view bytes) {
  // Without blocking, and a regular file only: a FIFO in the printer file's
  // place would wait for a reader that never comes.
  const int fd = OpenRegular(path_, O_WRONLY | O_CREAT | O_APPEND, &why_);
  if (fd < 0) return std::string("Device fault");
  // Whole print-outs or none: one that cannot be written whole is cut off
  // again, so the file never ends in half a line. The lock keeps another of
  // the suite's programs from appending between the length and the cut.
  const bool locked = flock(fd, LOCK_EX) == 0;
  struct stat st {};
  const bool sized = fstat(fd, &st) == 0;
  const bool ok = WriteAll(fd, bytes);
  const int error = errno;
  if (!ok && sized) {
    while (ftruncate(fd, st.st_size) != 0 && errno == EINTR) {
    }
  }
  if (locked) flock(fd, LOCK_UN);
  close(fd);
  if (!ok) {
    why_ = std::strerror(error);
    // A file system that takes no more is the paper run out.
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return std::string(full ? "Out of paper" : "Device fault");
  }
  return std::nullopt;
}

std::uint8_t LpPrinter::Status() {
  // Ready when the destination exists, is idle or printing, and accepts jobs.
  std::string out;
  // The destination is its own argument after -p (checked to be no option).
  std::vector<std::string> argv = {"lpstat", "-p"};
  if (!dest_.empty()) argv.push_back(dest_);
  if (RunArgv(argv, {}, &out) != 0 || out.empty()) return kPrnSelected | kPrnIoError;
  if (out.find("disabled") != std::string::npos) return kPrnSelected | kPrnIoError;
  std::string acc;
  argv[1] = "-a";
  if (RunArgv(argv, {}, &acc) != 0 || acc.find("not accepting") != std::string::npos) {
    return kPrnSelected | kPrnIoError;
  }
  return kPrnReady;
}

std::optional<std::string> LpPrinter::Write(std::string_view bytes) {
  if (fault_pending_) {
    fault_pending_ = false;
    return std::string("Device fault");
  }
  job_.append(bytes);
  last_write_ms_ = NowMs();
  return std::nullopt;
}

void LpPrinter::Tick(std::int64_t) {
  if (!job_.empty() && NowMs() - last_write_ms_ >= idle_ms_) Flush();
}

std::int64_t LpPrinter::MsUntilDue() const {
  if (job_.empty()) return -1;
  return std::max<std::int64_t>(0, last_write_ms_ + idle_ms_ - NowMs());
}

void LpPrinter::Flush() {
  if (job_.empty()) return;
  std::vector<std::string> argv = {"lp", "-s", "-o", "raw"};
  if (!dest_.empty()) {
    argv.push_back("-d");
    argv.push_back(dest_);
  }
  std::string output;
  const int status = RunArgv(argv, job_, &output, true);
  job_.clear();
  if (status == 0) return;
  // lp's first line says why; without one, how it ended.
  std::string_view message = Trim(output, " \t\r\n");
  message = message.substr(0, message.find('\n'));
  if (!message.empty()) {
    failure_ = std::string(Trim(message, " \t\r"));
  } else if (status < 0 || status == 127) {
    failure_ = "lp could not be started";
  } else {
    failure_ = "lp ended with status " + std::to_string(status);
  }
  fault_pending_ = true;
}

std::string LpPrinter::FaultDetail() const {
  return "printing to lp" + (dest_.empty() ? std::string() : ":" + dest_) + ": " + failure_;
}

std::string LpPrinter::EndNote() const {
  if (failure_.empty()) return {};
  const std::string dest = dest_.empty() ? "the default destination" : StderrText(dest_);
  return "a print job for " + dest + " was lost: " + StderrText(failure_);
}

namespace {

// A device: port is opened so that it can destroy nothing and hang nothing:
// never made our controlling terminal, never a wait for a FIFO's reader,
// appending, and only a character device.
int OpenDevice(const std::string& path, std::string* why) {
  const int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_APPEND | O_CLOEXEC);
  if (fd < 0) {
    *why = std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode)) {
    close(fd);
    *why = "not a character device";
    return -1;
  }
  return fd;
}

// Writes to a port opened without blocking: a busy printer is waited for,
// but one that takes nothing for kDeviceWaitMs has timed out.
bool WritePort(int fd, std::string_view bytes, bool* timed_out) {
  *timed_out = false;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      const int r = poll(&p, 1, kDeviceWaitMs);
      if (r < 0 && errno == EINTR) continue;
      if (r == 0) {
        *timed_out = true;
        return false;
      }
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace

std::uint8_t DevicePrinter::Status() {
  std::string why;
  const int fd = OpenDevice(path_, &why);
  if (fd < 0) return 0;  // no port: status 0 is never ready
  int raw = 0;
  const int rc = ioctl(fd, LPGETSTATUS, &raw);
  close(fd);
  if (rc != 0) return kPrnSelected | kPrnIoError;
  // The port's raw status lines to the PC's status byte: busy and error are
  // inverted on the wire.
  return static_cast<std::uint8_t>((raw & 0xF8) ^ 0x48);
}

std::optional<std::string> DevicePrinter::Write(std::string_view bytes) {
  const int fd = OpenDevice(path_, &why_);
  if (fd < 0) return PrinterFault(Status());
  bool timed_out = false;
  const bool ok = WritePort(fd, bytes, &timed_out);
  const int error = errno;
  close(fd);
  if (timed_out) {
    why_ = "the port took nothing for " + std::to_string(kDeviceWaitMs / 1000) + " s";
    return std::string("Device timeout");
  }
  if (!ok) {
    why_ = std::strerror(error);
    return PrinterFault(Status());
  }
  return std::nullopt;
}

std::optional<std::string> MemoryPrinter::Write(std::string_view bytes) {
  if ((status & kPrnNotReadyMask) || status == 0) return PrinterFault(status);
  output.append(bytes);
  return std::nullopt;
}

bool IsLpDestination(std::string_view dest) {
  if (dest.empty() || dest.front() == '-') return false;
  for (const char c : dest) {
    if (c <= ' ' || c > '~' || c == '#') return false;
  }
  const auto slash = dest.find('/');
  if (slash == std::string_view::npos) return true;
  // A printer and its instance, neither empty.
  return slash != 0 && slash + 1 < dest.size() &&
         dest.find('/', slash + 1) == std::string_view::npos;
}

std::optional<PrinterSetting> ParsePrinterSetting(std::string_view setting, const std::string& root,
                                                  std::string* why) {
  using Kind = PrinterSetting::Kind;
  auto after = [setting](std::string_view prefix) -> std::optional<std::string> {
    if (setting.rfind(prefix, 0) != 0) return std::nullopt;
    return std::string(setting.substr(prefix.size()));
  };
  if (setting.empty()) return PrinterSetting{Kind::kFile, root + "/printer.txt"};
  if (setting == "lp") return PrinterSetting{Kind::kLp, {}};
  if (auto dest = after("lp:")) {
    if (IsLpDestination(*dest)) return PrinterSetting{Kind::kLp, std::move(*dest)};
    *why = "not a destination name (printable, no blank or #, printer[/instance], no leading -)";
    return std::nullopt;
  }
  if (auto path = after("file:"); path && !path->empty()) {
    return PrinterSetting{Kind::kFile, std::move(*path)};
  }
  if (auto path = after("device:"); path && !path->empty()) {
    return PrinterSetting{Kind::kDevice, std::move(*path)};
  }
  *why = "not file:PATH, lp, lp:DEST or device:PATH";
  return std::nullopt;
}

std::string PrinterSettingFault(std::string_view setting) {
  std::string why;
  const std::optional<PrinterSetting> parsed = ParsePrinterSetting(setting, {}, &why);
  if (!parsed) return why;
  if (parsed->kind != PrinterSetting::Kind::kDevice) return {};
  struct stat st {};
  if (stat(parsed->target.c_str(), &st) == 0 && !S_ISCHR(st.st_mode)) {
    return "not a character device";
  }
  return {};
}

std::unique_ptr<PrinterPort> MakePrinter(std::string_view setting, const std::string& root) {
  std::string why;
  std::optional<PrinterSetting> parsed = ParsePrinterSetting(setting, root, &why);
  if (!parsed) return nullptr;
  switch (parsed->kind) {
    case PrinterSetting::Kind::kLp:
      return std::make_unique<LpPrinter>(std::move(parsed->target));
    case PrinterSetting::Kind::kDevice:
      return std::make_unique<DevicePrinter>(std::move(parsed->target));
    case PrinterSetting::Kind::kFile:
      break;
  }
  return std::make_unique<FilePrinter>(std::move(parsed->target));
}

}  // namespace cv3
