/*
 * Leaves for the sibling program on kHandOver, otherwise for the shell.
 */
#include "frame/menuprog.h"

namespace cv3 {

void TakeExit(Machine& m, const Next& next) {
  if (next.kind == Next::Kind::kHandOver) StartSibling(m, SiblingTail(next.sibling), next.reset);
  ExitToShell(m);
}

}  // namespace cv3
