#include "sysinfo/sysinfo.h"
#include "toolkit/entry.h"

int main(int argc, char** argv) {
  return cv3::ProgramMain(argc, argv, {"cv3si", "The Corvane III system information."},
                          cv3::RunSystemInformation);
}
