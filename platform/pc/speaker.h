// The PC speaker. Sound takes its time in the console; a speaker only sounds.
// Speaks the Linux console's own tone sequences (console_codes(4): ESC [10;n]
// and ESC [11;n]) and the bell.
#pragma once

#include <cstdint>
#include <vector>

namespace cv3 {

class Display;

struct Tone {
  int frequency = 0;  // Hz; 0 is the console bell
  int ms = 0;
  bool operator==(const Tone&) const = default;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  virtual void Play(int frequency, int ms, std::int64_t now_ms) = 0;
};

// Records every tone: the headless machine's speaker.
class RecordingSpeaker final : public Speaker {
 public:
  void Play(int frequency, int ms, std::int64_t) override { tones.push_back({frequency, ms}); }
  std::vector<Tone> tones;
};

// The terminal's speaker: a real tone on the Linux console, elsewhere the bell
// at most once per 250 ms, so a burst of beeps rings once.
class TerminalSpeaker final : public Speaker {
 public:
  TerminalSpeaker(Display& display, bool linux_console, bool enabled)
      : display_(display), linux_console_(linux_console), enabled_(enabled) {}
  void Play(int frequency, int ms, std::int64_t now_ms) override;

 private:
  Display& display_;
  bool linux_console_;
  bool enabled_;
  std::int64_t last_bell_ms_ = -1000000;
};

}  // namespace cv3
