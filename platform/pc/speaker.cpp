#include "platform/pc/speaker.h"

#include <string>

#include "platform/terminal/display.h"

namespace cv3 {

void TerminalSpeaker::Play(int frequency, int ms, std::int64_t now_ms) {
  if (!enabled_ || ms <= 0) return;
  if (linux_console_ && frequency > 0) {
    // The console's own tone: pitch and length, then the bell that plays it.
    display_.WriteRaw("\x1b[10;" + std::to_string(frequency) + "]\x1b[11;" + std::to_string(ms) +
                      "]\a");
    return;
  }
  if (now_ms - last_bell_ms_ < 250) return;
  last_bell_ms_ = now_ms;
  display_.WriteRaw("\a");
}

}  // namespace cv3
