// The Hardware and System screens of the system information program, and the
// equipment word's ports.
#pragma once

#include <cstdint>

#include "toolkit/machine.h"

namespace cv3 {

struct Equipment {
  std::int16_t parallel_ports = 0;  // 0-3
  std::int16_t serial_ports = 0;    // 0-7
  std::int16_t game_port = 0;       // 1 or 0
};
Equipment GetEquipment(Machine& m);

// Display adapter, ports and mouse.
void HardwareScreen(Machine& m);
// Machine model, processor, coprocessor, memory, ROM date and DOS version.
void SystemScreen(Machine& m);

}  // namespace cv3
