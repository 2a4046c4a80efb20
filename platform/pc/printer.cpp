#include "platform/pc/printer.h"

#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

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

// A page is not wasted per line: a job goes after this long without printing.
constexpr std::int64_t kLpIdleMs = 20000;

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
  const bool ok = WriteAll(fd, bytes);
  const int error = errno;
  close(fd);
  if (!ok) {
    why_ = std::strerror(error);
    return std::string(error == ENOSPC ? "Out of paper" : "Device fault");
  }
  return std::nullopt;
}

std::uint8_t LpPrinter::Status() {
  // Ready when the destination exists, is idle or printing, and accepts jobs.
  std::string out;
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
  if (!job_.empty() && NowMs() - last_write_ms_ >= kLpIdleMs) Flush();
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

std::uint8_t DevicePrinter::Status() {
  const int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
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
  const int fd = open(path_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    why_ = std::strerror(errno);
    return PrinterFault(Status());
  }
  const bool ok = WriteAll(fd, bytes);
  const int error = errno;
  close(fd);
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

std::unique_ptr<PrinterPort> MakePrinter(std::string_view setting, const std::string& root) {
  if (setting.rfind("lp", 0) == 0 && (setting.size() == 2 || setting[2] == ':')) {
    return std::make_unique<LpPrinter>(std::string(setting.size() > 3 ? setting.substr(3) : ""));
  }
  if (setting.rfind("device:", 0) == 0) {
    return std::make_unique<DevicePrinter>(std::string(setting.substr(7)));
  }
  if (setting.rfind("file:", 0) == 0 && setting.size() > 5) {
    return std::make_unique<FilePrinter>(std::string(setting.substr(5)));
  }
  return std::make_unique<FilePrinter>(root + "/printer.txt");
}

}  // namespace cv3
