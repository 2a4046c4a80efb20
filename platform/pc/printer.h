// The first parallel port. The setting CV3_PRINTER picks what stands behind it:
//   file:PATH   (default PATH = <root>/printer.txt) lines appended to a file
//   lp, lp:DEST the CUPS spooler, lines gathered into one job
//   device:PATH a real port such as /dev/lp0, a character device only
// Speaks Linux's parallel-port driver (lp(4): LPGETSTATUS) and CUPS's lp(1).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace cv3 {

// PC status byte bits.
inline constexpr std::uint8_t kPrnTimeout = 0x01;
inline constexpr std::uint8_t kPrnIoError = 0x08;
inline constexpr std::uint8_t kPrnSelected = 0x10;
inline constexpr std::uint8_t kPrnOutOfPaper = 0x20;
inline constexpr std::uint8_t kPrnNotBusy = 0x80;
inline constexpr std::uint8_t kPrnReady = kPrnNotBusy | kPrnSelected;
// Any of these bits makes a port not ready: time-out, the two reserved bits,
// I/O error and out of paper (47). Selected, acknowledge and not busy are not
// looked at.
inline constexpr std::uint8_t kPrnNotReadyMask = 0x2F;

class PrinterPort {
 public:
  virtual ~PrinterPort() = default;
  virtual std::uint8_t Status() = 0;
  // Sends bytes; on failure returns the fault's message ("Device fault",
  // "Out of paper", "Device timeout").
  virtual std::optional<std::string> Write(std::string_view bytes) = 0;
  // Lets a gathered job go when it has waited long enough, or at once (end).
  virtual void Tick(std::int64_t /*now_ms*/) {}
  // How long until a gathered job is due to go (0: now), so that a wait for
  // a key ends then and Tick sends it; -1 when nothing waits.
  virtual std::int64_t MsUntilDue() const { return -1; }
  virtual void Flush() {}
  // Where the last failed write went and why, for the fault report's line on
  // standard error ("printing to file:/x/printer.txt: Is a directory").
  virtual std::string FaultDetail() const { return {}; }
  // What the user must be told when the program ends (a job that was lost),
  // escaped for standard error; empty when nothing.
  virtual std::string EndNote() const { return {}; }
};

// The fault a status byte stands for.
std::string PrinterFault(std::uint8_t status);

class FilePrinter final : public PrinterPort {
 public:
  explicit FilePrinter(std::string path) : path_(std::move(path)) {}
  std::uint8_t Status() override;
  std::optional<std::string> Write(std::string_view bytes) override;
  std::string FaultDetail() const override { return "printing to file:" + path_ + ": " + why_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::string why_;  // the system's text for the last failed write
};

// A job that lp refuses is not dropped silently: the next print-out is the
// fault "Device fault", and the end of the program names the destination and
// lp's message.
class LpPrinter final : public PrinterPort {
 public:
  // A page is not wasted per line: a job goes after this long without
  // printing, or at the end.
  static constexpr std::int64_t kIdleMs = 20000;

  explicit LpPrinter(std::string dest, std::int64_t idle_ms = kIdleMs)
      : dest_(std::move(dest)), idle_ms_(idle_ms) {}
  ~LpPrinter() override { Flush(); }
  std::uint8_t Status() override;
  std::optional<std::string> Write(std::string_view bytes) override;
  void Tick(std::int64_t now_ms) override;
  std::int64_t MsUntilDue() const override;
  void Flush() override;
  std::string FaultDetail() const override;
  std::string EndNote() const override;

 private:
  std::string dest_;
  std::int64_t idle_ms_;
  std::string job_;
  std::int64_t last_write_ms_ = 0;
  std::string failure_;         // lp's message for the last job it refused
  bool fault_pending_ = false;  // ... not yet reported by a print-out
};

class DevicePrinter final : public PrinterPort {
 public:
  explicit DevicePrinter(std::string path) : path_(std::move(path)) {}
  std::uint8_t Status() override;
  std::optional<std::string> Write(std::string_view bytes) override;
  std::string FaultDetail() const override { return "printing to device:" + path_ + ": " + why_; }

 private:
  std::string path_;
  std::string why_;
};

// The headless machine's printer: output kept in memory, status settable.
class MemoryPrinter final : public PrinterPort {
 public:
  std::uint8_t Status() override { return status; }
  std::optional<std::string> Write(std::string_view bytes) override;
  std::uint8_t status = kPrnReady;
  std::string output;
};

// A CV3_PRINTER value taken apart.
struct PrinterSetting {
  enum class Kind : std::uint8_t { kFile, kLp, kDevice };
  Kind kind = Kind::kFile;
  std::string target;  // the file, the lp destination (empty: lp's default), the device
};

// The setting's parts (empty: the default file under root); nullopt, with
// the reason in *why, for a value of no known form or an lp destination
// that is no destination name.
std::optional<PrinterSetting> ParsePrinterSetting(std::string_view setting, const std::string& root,
                                                  std::string* why);

// Whether dest can only be read as a CUPS destination: printable ASCII with
// no blank or '#', at most one '/' between a printer and its instance, and
// no leading '-', so lp and lpstat never take it for an option.
bool IsLpDestination(std::string_view dest);

// The start's check of a CV3_PRINTER value: empty when the program can use
// it, else why not. A device: path that exists must be a character device
// (a regular file there would be overwritten from its start, a FIFO would
// hang the program); one that does not exist yet is a port not ready.
std::string PrinterSettingFault(std::string_view setting);

// Builds the port for a CV3_PRINTER value (empty: the default file); null
// for a value ParsePrinterSetting refuses.
std::unique_ptr<PrinterPort> MakePrinter(std::string_view setting, const std::string& root);

}  // namespace cv3
