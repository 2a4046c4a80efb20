/*
 * Passes RunLauncher to ProgramMain, whose result becomes the process exit status.
 */
#include "launcher/launcher.h"
#include "toolkit/entry.h"

int main(int argc, char** argv) {
  return cv3::ProgramMain(argc, argv, {"cv310", "The Corvane III main menu."}, cv3::RunLauncher);
}
