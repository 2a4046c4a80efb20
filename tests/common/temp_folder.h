// A folder of the test's own: made fresh under the system's temporary folder
// and removed with all it holds when the test is done, so no test sees
// another's files, even when ctest runs them side by side.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

namespace cv3 {

class TempFolder {
 public:
  // stem names the folder ("cv3-fat" gives /tmp/cv3-fat-Ab12Cd), so what a
  // failed run leaves behind says whose it is.
  explicit TempFolder(std::string_view stem = "cv3") {
    std::string tmpl =
        (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).native();
    // A test without its folder would write where it must not: it fails
    // before its body instead (GoogleTest reports the exception).
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp " + tmpl);
    path_ = tmpl;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // A name below the folder, as a host path.
  std::string Path(const std::filesystem::path& rel) const { return (path_ / rel).native(); }
  // Writes a file below the folder, making the folders on its way.
  void Write(const std::filesystem::path& rel, std::string_view text) const {
    std::filesystem::create_directories((path_ / rel).parent_path());
    std::ofstream(path_ / rel, std::ios::binary) << text;
  }

 private:
  std::filesystem::path path_;
};

}  // namespace cv3
