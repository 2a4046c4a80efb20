/*
 * Runs RunVolumeLabel through ProgramMain, under the program name cv3rv.
 */
#include "toolkit/entry.h"
#include "volabel/volabel.h"

int main(int argc, char** argv) {
  return cv3::ProgramMain(argc, argv, {"cv3rv", "The Corvane III volume label changer.", false},
                          cv3::RunVolumeLabel);
}
