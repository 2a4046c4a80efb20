#include "platform/pc/pc.h"

#include <algorithm>

#include "platform/pc/errtext.h"
#include "platform/pc/program.h"

namespace cv3 {

namespace {
// The Linux console's shift state is polled this often while waiting.
constexpr std::int64_t kShiftPollMs = 40;
// More than any line holds, so the line input sees that a paste was cut.
constexpr std::size_t kMaxPasteKept = 1024;
// How long a tap's button reads as down: longer than a menu loop takes from
// its state read to the engine's own, shorter than any hand notices.
constexpr std::int64_t kTapHoldMs = 40;
}  // namespace

bool Pc::WaitInput(std::int64_t deadline_ms, WaitKind kind) {
  Present();
  std::int64_t now = clock.MonotonicMs();
  const bool poll = deadline_ms >= 0 && deadline_ms <= now;
  if (kind != WaitKind::kSleep && !poll && unseen_input_) {
    // A poll since the last wait took input in (a mouse reading does): the
    // caller has not looked at it yet, so this wait must not block on it.
    unseen_input_ = false;
    return true;
  }
  std::int64_t until = deadline_ms;
  if (kind != WaitKind::kSleep) {
    if (auto d = keyboard.NextDeadline()) until = until < 0 ? *d : std::min(until, *d);
  }
  // A print job idle past its time goes while any screen waits for a key,
  // not only the menu loop's.
  if (const std::int64_t due = printer.MsUntilDue(); due >= 0) {
    until = until < 0 ? now + due : std::min(until, now + due);
  }
  WaitKind wait_kind = kind;
  if (!held_.empty()) {
    until = until < 0 ? held_due_ms_ : std::min(until, held_due_ms_);
    // Until the held release is due only time passes (the headless machine
    // plays no input meanwhile); what a terminal sends still comes in.
    if (until == held_due_ms_) wait_kind = WaitKind::kSleep;
  }
  const auto shift = display.ShiftState();
  if (shift) {
    keyboard.PolledShift(*shift, now);
    const std::int64_t poll_at = now + kShiftPollMs;
    until = until < 0 ? poll_at : std::min(until, poll_at);
  }
  events_.clear();
  display.Wait(until, wait_kind, events_);
  now = clock.MonotonicMs();
  if (!held_.empty()) {
    // What came meanwhile goes behind what is held, in the order it came.
    held_.insert(held_.end(), events_.begin(), events_.end());
    events_.clear();
    if (now >= held_due_ms_) events_.swap(held_);
  }
  bool dropped = false;
  bool refused_paste = false;
  unsigned pressed_here = 0;  // buttons pressed by this read's events
  for (std::size_t i = 0; i < events_.size(); ++i) {
    const InputEvent& e = events_[i];
    if (e.type == EventType::kMouse) {
      const unsigned bit = e.button < 3 ? 1u << e.button : 0u;
      if (e.action == MouseAction::kRelease && (pressed_here & bit)) {
        held_.assign(events_.begin() + static_cast<std::ptrdiff_t>(i), events_.end());
        held_due_ms_ = now + kTapHoldMs;
        events_.resize(i);
        break;
      }
      if (e.action == MouseAction::kPress) pressed_here |= bit;
      mouse.Accept(e);
      continue;
    }
    if (e.type == EventType::kPaste) {
      std::string text = display.TakePaste();
      // Several pastes before the line input looks: one line holds them.
      if (line_input_waiting && paste_.size() < kMaxPasteKept) {
        paste_ += text.substr(0, kMaxPasteKept - paste_.size());
      } else if (!line_input_waiting) {
        refused_paste = true;
      }
      continue;
    }
    if (e.type == EventType::kKey || e.type == EventType::kFocusOut) mouse.LoseButtons();
    if (e.type == EventType::kKey && e.ch == 3 && !(e.mods & kModAlt)) {
      // Ctrl-C and Ctrl-Break end the program, as Ctrl-Break did on the PC.
      throw ProgramEnd{ProgramEnd::Kind::kExit, 130, {}, {}};
    }
    if (!keyboard.Accept(e, now)) dropped = true;
  }
  keyboard.Expire(now);
  printer.Tick(now);
  if (poll) {
    unseen_input_ = unseen_input_ || !events_.empty();
  } else if (kind != WaitKind::kSleep) {
    unseen_input_ = false;
  }
  if (dropped || refused_paste) speaker.Play(kFullBufferBeep.frequency, kFullBufferBeep.ms, now);
  return !events_.empty();
}

void Pc::SetClock(const DateTime& t) {
  clock.SetLocal(t);
  if (clock_file.empty()) return;
  std::string why;
  if (SaveClockOffset(clock_file, clock.offset_ms, &why)) {
    clock_note_.clear();  // kept now, with the latest setting
  } else {
    clock_note_ =
        "the date and time set were not kept in " + StderrText(clock_file) + ": " + StderrText(why);
  }
}

std::vector<std::string> Pc::EndNotes() const {
  std::vector<std::string> notes;
  if (!clock_note_.empty()) notes.push_back(clock_note_);
  if (std::string note = printer.EndNote(); !note.empty()) notes.push_back(std::move(note));
  return notes;
}

void Pc::Sleep(std::int64_t ms) {
  const std::int64_t end = clock.MonotonicMs() + ms;
  while (clock.MonotonicMs() < end) WaitInput(end, WaitKind::kSleep);
}

void Pc::PlayTone(int frequency, int ms) {
  speaker.Play(frequency, ms, clock.MonotonicMs());
  Sleep(ms);
}

}  // namespace cv3
