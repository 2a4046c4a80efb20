/*
 * Runs RunWorldClock through ProgramMain, under the program name cv3wc.
 */
#include "toolkit/entry.h"
#include "worldclock/worldclock.h"

int main(int argc, char** argv) {
  return cv3::ProgramMain(argc, argv, {"cv3wc", "The Corvane III world clock."},
                          cv3::RunWorldClock);
}
