#include "sysinfo/sysinfo.h"
#include "toolkit/entry.h"

int main(int argc, char** argv) {
  return cv3::ProgramMain(argc, argv,
                          {.name = "cv3si",
                           .summary = "The Corvane III system information.",
                           .lists_environment = true},
                          cv3::RunSystemInformation);
}
