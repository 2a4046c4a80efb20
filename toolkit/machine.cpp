/*
 * Builds the machine over a caller's Pc, which must outlive it, and its own DosDrives.
 */
#include "toolkit/machine.h"

#include "platform/disks/dosdrives.h"

namespace cv3 {

Machine::Machine(Pc& pc, std::vector<std::string> args, std::string root)
    : Machine(pc, std::move(args), root, DosDrives(root, Env("CV3_DRIVES"), Env("HOME"))) {}

Machine::Machine(Pc& pc, std::vector<std::string> args, std::string root, DosDrives drives)
    : pc(pc),
      console(pc, std::move(args)),
      root(std::move(root)),
      drives_(std::make_unique<DosDrives>(std::move(drives))),
      drives(*drives_) {}

// Defined here because unique_ptr needs the complete DosDrives to delete it.
Machine::~Machine() = default;

}  // namespace cv3
