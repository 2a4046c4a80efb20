/*
 * Passes RunCalculator to ProgramMain, whose result becomes the process exit status.
 */
#include "calc/calculator.h"
#include "toolkit/entry.h"

int main(int argc, char** argv) {
  return cv3::ProgramMain(argc, argv, {"cv3rc", "The Corvane III calculator."}, cv3::RunCalculator);
}
