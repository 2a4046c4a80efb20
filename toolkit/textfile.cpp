/*
 * Opens a DOS path through the machine's drive table and serves the file either raw or as an
 * istream. OpenTextFile builds on OpenRegularFile, which builds on TryOpenRegularFile, so the path
 * is resolved in one place and the console fault is raised in one place. The stream owns its
 * buffer and the buffer owns the drive file, so destroying the stream releases the file.
 */
#include "toolkit/textfile.h"

#include <streambuf>

#include "platform/disks/dosdrives.h"

namespace cv3 {
namespace {

// A stream buffer over a drive's file, filled a block at a time.
class DriveFileBuf final : public std::streambuf {
 public:
  explicit DriveFileBuf(std::unique_ptr<DriveFile> file) : file_(std::move(file)) {}

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    const std::int64_t n = file_->Read(block_, sizeof block_);
    // A failed read ends the text just as the end of the file does.
    if (n <= 0) return traits_type::eof();
    setg(block_, block_, block_ + n);
    return traits_type::to_int_type(*gptr());
  }

 private:
  std::unique_ptr<DriveFile> file_;
  char block_[8192];
};

class DriveFileStream final : public std::istream {
 public:
  // The base starts without a buffer because buf_ is constructed after it; rdbuf then attaches
  // buf_ and clears the bad state that a null buffer leaves.
  explicit DriveFileStream(std::unique_ptr<DriveFile> file)
      : std::istream(nullptr), buf_(std::move(file)) {
    rdbuf(&buf_);
  }

 private:
  DriveFileBuf buf_;
};

}  // namespace

std::unique_ptr<DriveFile> TryOpenRegularFile(Machine& m, std::string_view dos_path,
                                              std::string* error) {
  std::unique_ptr<DriveFile> file;
  const DriveResult r = m.drives.OpenFile(dos_path, file);
  if (r != DriveResult::kOk && error) {
    *error = r == DriveResult::kFileNotFound   ? kFileNotFound
             : r == DriveResult::kPathNotFound ? kPathNotFound
                                               : std::string_view();
  }
  return file;
}

std::unique_ptr<DriveFile> OpenRegularFile(Machine& m, std::string_view dos_path,
                                           std::string_view fault) {
  std::string error;
  std::unique_ptr<DriveFile> file = TryOpenRegularFile(m, dos_path, &error);
  if (!file) m.console.Fault(error.empty() ? fault : std::string_view(error), dos_path);
  return file;
}

std::unique_ptr<std::istream> OpenTextFile(Machine& m, std::string_view dos_path,
                                           std::string_view fault) {
  return std::make_unique<DriveFileStream>(OpenRegularFile(m, dos_path, fault));
}

}  // namespace cv3
