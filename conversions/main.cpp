/*
 * Hands ProgramMain the program's name, its description and RunConversions as the body.
 */
#include "conversions/conversions.h"
#include "toolkit/entry.h"

int main(int argc, char** argv) {
  return cv3::ProgramMain(argc, argv, {"cv3cl", "The Corvane III conversions of units of measure."},
                          cv3::RunConversions);
}
