#include "platform/keyboard.h"

namespace cv3 {

namespace {

// The PC gives Alt with a digit, '-' or '=' its own scan codes too.
std::uint8_t AltScan(std::uint8_t ch) {
  if (std::uint8_t s = AltLetterScan(ch)) return s;
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + (ch - '1'));
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return 0;
}

}  // namespace

bool Keyboard::Push(PcKey key) {
  const int next = (tail_ + 1) % static_cast<int>(ring_.size());
  if (next == head_) return false;
  ring_[tail_] = key;
  tail_ = next;
  return true;
}

std::optional<PcKey> Keyboard::Pop() {
  if (head_ == tail_) return std::nullopt;
  PcKey k = ring_[head_];
  head_ = (head_ + 1) % static_cast<int>(ring_.size());
  return k;
}

bool Keyboard::PushAltCombination(PcKey plain) {
  if (plain.ch != 0) {
    if (std::uint8_t s = AltScan(plain.ch)) return Push(PcKey{0, s});
  }
  return Push(plain);
}

bool Keyboard::Accept(const InputEvent& e, std::int64_t now_ms) {
  Expire(now_ms);
  switch (e.type) {
    case EventType::kAltPress:
      if (held_back_) ClearAltState();
      shift_state_ |= kAltBit;
      alt_source_ = AltSource::kKitty;
      return true;
    case EventType::kAltRelease:
      if (alt_source_ == AltSource::kKitty || alt_source_ == AltSource::kNone) {
        shift_state_ &= static_cast<std::uint8_t>(~kAltBit);
        alt_source_ = AltSource::kNone;
      }
      return true;
    case EventType::kFocusOut:
      FocusLost();
      return true;
    case EventType::kKey:
      break;
    default:
      return true;
  }

  PcKey key{e.ch, e.scan};
  // A key that follows a held-back one lets the first go as things stand.
  bool ok = true;
  if (held_back_) {
    const PcKey first = *held_back_;
    held_back_.reset();
    ok = (shift_state_ & kAltBit) ? PushAltCombination(first) : Push(first);
    if (alt_source_ == AltSource::kPrefix) {
      shift_state_ &= static_cast<std::uint8_t>(~kAltBit);
      alt_source_ = AltSource::kNone;
    }
  }

  if (key.ch == 0 && key.scan == scan::kF10 && e.mods == 0) {
    // The bare Alt tap that terminals cannot report.
    if (alt_source_ == AltSource::kNone) {
      shift_state_ |= kAltBit;
      alt_source_ = AltSource::kPrefix;
      prefix_deadline_ = now_ms + kPrefixAltMs;
    }
    return ok;
  }

  if (key.ch == 0 && (polled_ & kCtrlBit) && (e.mods & kModCtrl) == 0) {
    // The Linux console sends plain arrows with Ctrl held.
    if (key.scan == scan::kLeft) key.scan = scan::kCtrlLeft;
    if (key.scan == scan::kRight) key.scan = scan::kCtrlRight;
  }

  if (e.mods & kModAlt) {
    if (alt_source_ == AltSource::kKitty || alt_source_ == AltSource::kConsole) {
      // Alt is physically down: a combination, unless the program cleared it.
      return ((shift_state_ & kAltBit) ? PushAltCombination(key) : Push(key)) && ok;
    }
    // Alt known only from this key: hold it back until Alt has been seen.
    shift_state_ |= kAltBit;
    alt_source_ = AltSource::kPrefix;
    prefix_deadline_ = now_ms + kPrefixAltMs;
    held_back_ = key;
    return ok;
  }
  return Push(key) && ok;
}

void Keyboard::PolledShift(std::uint8_t state, std::int64_t now_ms) {
  Expire(now_ms);
  polled_ = state;
  if (state & kAltBit) {
    if (!console_alt_cleared_ && alt_source_ != AltSource::kKitty) {
      if (held_back_) {
        const PcKey k = *held_back_;
        held_back_.reset();
        PushAltCombination(k);
      }
      shift_state_ |= kAltBit;
      alt_source_ = AltSource::kConsole;
    }
  } else {
    console_alt_cleared_ = false;
    if (alt_source_ == AltSource::kConsole) {
      shift_state_ &= static_cast<std::uint8_t>(~kAltBit);
      alt_source_ = AltSource::kNone;
    }
  }
}

void Keyboard::Expire(std::int64_t now_ms) {
  if (alt_source_ != AltSource::kPrefix || now_ms < prefix_deadline_) return;
  shift_state_ &= static_cast<std::uint8_t>(~kAltBit);
  alt_source_ = AltSource::kNone;
  if (held_back_) {
    // Nobody looked at Alt in time: the key arrives as the Alt combination.
    const PcKey k = *held_back_;
    held_back_.reset();
    PushAltCombination(k);
  }
}

std::optional<std::int64_t> Keyboard::NextDeadline() const {
  if (alt_source_ == AltSource::kPrefix) return prefix_deadline_;
  return std::nullopt;
}

bool Keyboard::AltHeld(std::int64_t now_ms) {
  Expire(now_ms);
  return (shift_state_ & kAltBit) != 0;
}

void Keyboard::ClearAltState() {
  shift_state_ &= static_cast<std::uint8_t>(~kAltBit);
  status2_ = 0;
  if (alt_source_ == AltSource::kPrefix) alt_source_ = AltSource::kNone;
  if (alt_source_ == AltSource::kConsole) console_alt_cleared_ = true;
  if (held_back_) {
    const PcKey k = *held_back_;
    held_back_.reset();
    Push(k);  // Alt no longer counts: the letter arrives plain
  }
}

void Keyboard::FocusLost() {
  if (held_back_) {
    const PcKey k = *held_back_;
    held_back_.reset();
    PushAltCombination(k);
  }
  shift_state_ &= static_cast<std::uint8_t>(~kAltBit);
  alt_source_ = AltSource::kNone;
}

}  // namespace cv3
