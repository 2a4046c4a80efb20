// A suite root for the programs' terminal tests.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/common/temp_folder.h"

namespace cv3::testing {

inline const std::string kBin = CV3_BIN_DIR;

// The suite's programs, as the build lists them.
inline std::vector<std::string> Programs() {
  std::vector<std::string> names;
  std::istringstream in(CV3_PROGRAMS);
  for (std::string name; in >> name;) names.push_back(name);
  return names;
}

// A suite root whose corv310 folder holds the programs just built (links
// would lead out of the drive, which the drive table refuses).
class SuiteRoot {
 public:
  SuiteRoot() {
    std::filesystem::create_directories(path_ + "/corv310");
    for (const std::string& p : Programs()) {
      if (!std::filesystem::exists(kBin + "/" + p)) continue;
      std::error_code ec;
      std::filesystem::create_hard_link(kBin + "/" + p, path_ + "/corv310/" + p, ec);
      if (ec) std::filesystem::copy_file(kBin + "/" + p, path_ + "/corv310/" + p);
    }
    std::ofstream(path_ + "/cv3.cfg") << "C\r\n";
  }
  std::vector<std::string> Env() const {
    return {"CV3_ROOT=" + path_,
            "TERM=xterm-256color",
            "COLORTERM=truecolor",
            "CV3_SOUND=off",
            "CV3_PRINTER=file:" + path_ + "/printer.txt",
            "CV3_DRIVES",
            "NO_COLOR"};
  }
  const std::string& path() const { return path_; }

 private:
  TempFolder folder_{"cv3pty"};
  const std::string path_ = folder_.path().native();
};

}  // namespace cv3::testing
