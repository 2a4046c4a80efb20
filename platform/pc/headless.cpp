#include "platform/pc/headless.h"

#include "platform/terminal/keydecoder.h"

namespace cv3 {

namespace {
// Time the script's user may leave a timed wait running after the script is
// used up, before the run is ended anyway: no test runs away.
constexpr std::int64_t kMaxIdleAfterEndMs = 3600 * 1000;
constexpr int kMaxConsecutivePolls = 1000000;
}  // namespace

RunEnd RunToEnd(const std::function<void()>& body) {
  try {
    body();
    return RunEnd{};
  } catch (const ProgramEnd& e) {
    RunEnd end{RunEnd::Kind::kExit, e.status, e.path, e.message};
    if (e.kind == ProgramEnd::Kind::kExec) end.kind = RunEnd::Kind::kExec;
    if (e.kind == ProgramEnd::Kind::kFault) end.kind = RunEnd::Kind::kFault;
    return end;
  } catch (const ScriptEnd&) {
    return RunEnd{RunEnd::Kind::kScriptEnd, 0, {}, {}};
  }
}

Script& Script::Events(std::vector<InputEvent> events) {
  steps.push_back(Step{std::move(events), 0, {}});
  return *this;
}
Script& Script::Key(std::uint8_t ch) { return Events({KeyEvent(ch, 0)}); }
Script& Script::Extended(std::uint8_t scan) { return Events({KeyEvent(0, scan)}); }
Script& Script::Type(std::string_view text) {
  for (char c : text) Key(static_cast<std::uint8_t>(c));
  return *this;
}
Script& Script::AltDown() { return Events({EventOf(EventType::kAltPress)}); }
Script& Script::AltUp() { return Events({EventOf(EventType::kAltRelease)}); }
Script& Script::AltPrefixed(std::uint8_t ch) {
  InputEvent e = KeyEvent(ch, 0, kModAlt);
  e.esc_prefixed = true;
  return Events({e});
}
Script& Script::AltKey(std::uint8_t ch) { return Events({KeyEvent(ch, 0, kModAlt)}); }
Script& Script::Press(int col, int row, std::uint8_t button) {
  return Events({MouseEvent(MouseAction::kPress, col, row, button)});
}
Script& Script::Move(int col, int row, std::uint8_t button) {
  return Events({MouseEvent(MouseAction::kMotion, col, row, button)});
}
Script& Script::Release(int col, int row, std::uint8_t button) {
  return Events({MouseEvent(MouseAction::kRelease, col, row, button)});
}
Script& Script::Bytes(std::string_view bytes) {
  KeyDecoder decoder;
  std::vector<InputEvent> events;
  decoder.Feed(bytes, events);
  decoder.Expire(events);
  Step step{std::move(events), 0, {}};
  for (const InputEvent& e : step.events) {
    if (e.type == EventType::kPaste) step.pastes.push_back(decoder.TakePaste());
  }
  steps.push_back(std::move(step));
  return *this;
}
Script& Script::Paste(std::string_view text) {
  InputEvent e = EventOf(EventType::kPaste);
  e.value = static_cast<int>(text.size());
  steps.push_back(Step{{e}, 0, {std::string(text)}});
  return *this;
}

std::string HeadlessDisplay::TakePaste() {
  if (pastes_.empty()) return {};
  std::string text = std::move(pastes_.front());
  pastes_.pop_front();
  return text;
}
Script& Script::Wait(std::int64_t ms) {
  steps.push_back(Step{{}, ms, {}});
  return *this;
}

void HeadlessDisplay::Wait(std::int64_t deadline_ms, WaitKind kind, std::vector<InputEvent>& out) {
  for (;;) {
    if (script_.steps.empty() && more_input && !more_input(script_)) more_input = nullptr;
    if (!script_.steps.empty() && script_.steps.front().events.empty()) {
      // A pause of the user's: it runs from the moment it is reached.
      if (!step_end_) step_end_ = clock_.MonotonicMs() + script_.steps.front().wait_ms;
      if (clock_.MonotonicMs() >= *step_end_) {
        script_.steps.pop_front();
        step_end_.reset();
        continue;
      }
      if (deadline_ms >= 0 && deadline_ms < *step_end_) {
        clock_.AdvanceTo(deadline_ms);
        return;
      }
      if (kind == WaitKind::kSleep) {
        clock_.AdvanceTo(deadline_ms);
        return;
      }
      clock_.AdvanceTo(*step_end_);
      continue;
    }
    if (kind == WaitKind::kSleep) {
      clock_.AdvanceTo(deadline_ms);
      return;
    }
    // A poll takes only what has arrived: the scripted user acts when the
    // program waits, never in the middle of its work. A program that polls
    // for ever without waiting would spin on a real terminal: end it.
    const bool poll = deadline_ms >= 0 && deadline_ms <= clock_.MonotonicMs();
    if (poll) {
      if (++consecutive_polls_ > kMaxConsecutivePolls) {
        throw ProgramEnd{ProgramEnd::Kind::kFault, 1, {}, "the program polls without waiting"};
      }
      if (!script_.steps.empty()) return;
    } else {
      consecutive_polls_ = 0;
    }
    if (!script_.steps.empty()) {
      Script::Step& step = script_.steps.front();
      out.insert(out.end(), step.events.begin(), step.events.end());
      for (std::string& text : step.pastes) pastes_.push_back(std::move(text));
      script_.steps.pop_front();
      return;
    }
    // The script is used up: a program waiting for input or idling is done;
    // a timed wait (a pause, a held message) still runs out, within reason.
    if (kind == WaitKind::kIdle || deadline_ms < 0) throw ScriptEnd{};
    const std::int64_t step = deadline_ms - clock_.MonotonicMs();
    if (step > 0) idle_after_end_ms_ += step;
    if (idle_after_end_ms_ > kMaxIdleAfterEndMs) throw ScriptEnd{};
    clock_.AdvanceTo(deadline_ms);
    return;
  }
}

}  // namespace cv3
