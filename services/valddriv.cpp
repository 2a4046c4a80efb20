/*
 * Collects, in alphabetical order, each letter from A to Z for which DriveValid returns exactly 1.
 */
#include "services/valddriv.h"

#include "services/util_dos.h"

namespace cv3 {

std::string ValidDrives(Machine& m) {
  std::string letters;
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (DriveValid(m, std::string(1, letter)) == 1) letters.push_back(letter);
  }
  return letters;
}

}  // namespace cv3
