// What the console needs of the screen it shows and the keyboard it reads:
// the real terminal and the headless test machine both provide it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/events.h"
#include "platform/terminal/screen.h"

namespace cv3 {

// Why a program waits: for input; idly, until input or the next moment the
// screen would change (the next clock second); or only to let time pass (a
// tone, an animation step), when the headless machine plays no input.
enum class WaitKind : std::uint8_t { kInput, kIdle, kSleep };

class Display {
 public:
  virtual ~Display() = default;
  // Shows the screen: only what changed since the last call.
  virtual void Present(const Screen& screen) = 0;
  // Blocks until input arrives or the monotonic clock reaches deadline_ms
  // (a negative deadline: no limit), then appends the decoded events. A
  // deadline at or before now only collects what has already arrived. The
  // headless machine ends its run at an input or idle wait once its script is
  // used up.
  virtual void Wait(std::int64_t deadline_ms, WaitKind kind, std::vector<InputEvent>& out) = 0;
  // The Linux console's shift state byte (bit 3 Alt, bit 2 Ctrl), when the
  // display can poll it; polled while waiting.
  virtual std::optional<std::uint8_t> ShiftState() { return std::nullopt; }
  // Leaves every mode entered at start (before an exit or an exec).
  virtual void Restore() {}
  // Writes raw bytes to the terminal itself (the speaker's bell and tones).
  virtual void WriteRaw(std::string_view /*bytes*/) {}
  // The text (CP437 bytes) of the oldest kPaste event handed out by Wait.
  virtual std::string TakePaste() { return {}; }
};

}  // namespace cv3
