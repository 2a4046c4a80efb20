// A throw-away suite root for program tests: cv3.cfg and, on request, the
// executables of the suite.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>

#include "tests/common/temp_folder.h"

namespace cv3 {

class TempSuiteRoot {
 public:
  explicit TempSuiteRoot(std::string_view cfg_first_line = "C",
                         std::initializer_list<const char*> programs = {}) {
    std::filesystem::create_directories(path_ + "/corv310/help");
    std::ofstream(path_ + "/cv3.cfg", std::ios::binary) << cfg_first_line << "\r\n";
    for (const char* p : programs) {
      const std::string exe = path_ + "/corv310/" + p;
      std::ofstream(exe) << "#!/bin/sh\n";
      chmod(exe.c_str(), 0755);
    }
  }
  const std::string& path() const { return path_; }

 private:
  TempFolder folder_{"cv3root"};
  const std::string path_ = folder_.path().native();
};

}  // namespace cv3
