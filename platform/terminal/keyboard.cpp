#include "platform/terminal/keyboard.h"

namespace cv3 {

namespace {

constexpr std::uint8_t kNotAlt = static_cast<std::uint8_t>(~Keyboard::kAltBit);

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
    if (std::uint8_t s = AltKeyScan(plain.ch)) return Push(PcKey{0, s});
  }
  return Push(plain);
}

void Keyboard::HoldBack(PcKey key, std::int64_t now_ms) {
  held_back_ = key;
  hold_deadline_ = now_ms + kPrefixAltMs;
}

void Keyboard::ReleaseHeldBack() {
  if (!held_back_) return;
  const PcKey k = *held_back_;
  held_back_.reset();
  PushAltCombination(k);
}

bool Keyboard::Accept(const InputEvent& e, std::int64_t now_ms) {
  Expire(now_ms);
  switch (e.type) {
    case EventType::kAltPress:
      KittyAltPress();
      return true;
    case EventType::kAltRelease:
      KittyAltRelease();
      return true;
    case EventType::kFocusOut:
      FocusLost();
      return true;
    case EventType::kKey:
      return AcceptKey(e, now_ms);
    default:
      return true;
  }
}

// ---- Alt from the kitty protocol: a press and a release of its own.

void Keyboard::KittyAltPress() {
  ReleaseHeldBack();
  if (alt_source_ == AltSource::kPrefix) alt_source_ = AltSource::kNone;
  if (!(shift_state_ & kAltBit)) alt_seen_ = false;
  shift_state_ |= kAltBit;
  alt_source_ = AltSource::kKitty;
}

void Keyboard::KittyAltRelease() {
  if (alt_source_ == AltSource::kKitty && held_back_ && !alt_seen_) {
    // The whole chord came before anybody looked at Alt: it goes on as an
    // Esc-prefixed key would, held for Alt to be seen.
    alt_source_ = AltSource::kPrefix;
    return;
  }
  if (alt_source_ == AltSource::kKitty || alt_source_ == AltSource::kNone) {
    ReleaseHeldBack();
    shift_state_ &= kNotAlt;
    alt_source_ = AltSource::kNone;
  }
}

void Keyboard::KittyReleaseLost(const InputEvent& e) {
  // The kitty protocol reports Alt on every key typed while it is down: a key
  // without it (or with Alt only as an Esc prefix) says the release was lost.
  // Without this, F10 and Alt+letter would never open a menu.
  if (alt_source_ != AltSource::kKitty || ((e.mods & kModAlt) && !e.esc_prefixed)) return;
  shift_state_ &= kNotAlt;
  alt_source_ = AltSource::kNone;
}

// ---- Alt known only from the keys: F10, or an Esc prefix.

void Keyboard::AltTap(std::int64_t now_ms) {
  if (alt_source_ != AltSource::kNone) return;
  shift_state_ |= kAltBit;
  alt_source_ = AltSource::kPrefix;
  hold_deadline_ = now_ms + kPrefixAltMs;
  alt_seen_ = false;
}

void Keyboard::PrefixAlt(PcKey key, std::int64_t now_ms) {
  // Held back until Alt has been seen.
  shift_state_ |= kAltBit;
  alt_source_ = AltSource::kPrefix;
  alt_seen_ = false;
  HoldBack(key, now_ms);
}

// ---- A key typed while Alt is physically down (kitty, or the console's
// polled shift state; see PolledShift).

bool Keyboard::KeyWithAltDown(PcKey key, std::int64_t now_ms) {
  // A combination, unless the program cleared Alt, or has not looked at it
  // yet (then the key waits for that).
  if (!(shift_state_ & kAltBit)) return Push(key);
  if (alt_seen_) return PushAltCombination(key);
  HoldBack(key, now_ms);
  return true;
}

bool Keyboard::LetHeldBackGo() {
  if (!held_back_) return true;
  const PcKey first = *held_back_;
  held_back_.reset();
  const bool ok = (shift_state_ & kAltBit) ? PushAltCombination(first) : Push(first);
  if (alt_source_ == AltSource::kPrefix) {
    shift_state_ &= kNotAlt;
    alt_source_ = AltSource::kNone;
  }
  return ok;
}

bool Keyboard::AcceptKey(const InputEvent& e, std::int64_t now_ms) {
  // A key that follows a held-back one lets the first go as things stand.
  const bool ok = LetHeldBackGo();
  KittyReleaseLost(e);

  PcKey key{e.ch, e.scan};
  if (key.ch == 0 && key.scan == scan::kF10 && e.mods == 0) {
    // The bare Alt tap that terminals cannot report.
    AltTap(now_ms);
    return ok;
  }
  if (key.ch == 0 && (polled_ & kCtrlBit) && (e.mods & kModCtrl) == 0) {
    // The Linux console sends plain arrows with Ctrl held.
    if (key.scan == scan::kLeft) key.scan = scan::kCtrlLeft;
    if (key.scan == scan::kRight) key.scan = scan::kCtrlRight;
  }
  if (e.mods & kModAlt) {
    if (alt_source_ == AltSource::kKitty || alt_source_ == AltSource::kConsole) {
      return KeyWithAltDown(key, now_ms) && ok;
    }
    PrefixAlt(key, now_ms);
    return ok;
  }
  return Push(key) && ok;
}

void Keyboard::PolledShift(std::uint8_t state, std::int64_t now_ms) {
  Expire(now_ms);
  polled_ = state;
  if (state & kAltBit) {
    if (!console_alt_cleared_ && alt_source_ != AltSource::kKitty &&
        alt_source_ != AltSource::kConsole) {
      const bool was_set = (shift_state_ & kAltBit) != 0;
      alt_source_ = AltSource::kConsole;
      shift_state_ |= kAltBit;
      if (!was_set) alt_seen_ = false;
    }
  } else {
    console_alt_cleared_ = false;
    if (alt_source_ == AltSource::kConsole) {
      ReleaseHeldBack();
      shift_state_ &= kNotAlt;
      alt_source_ = AltSource::kNone;
    }
  }
}

void Keyboard::Expire(std::int64_t now_ms) {
  if (now_ms < hold_deadline_) return;
  // Nobody looked at Alt in time: a held-back key arrives as the Alt
  // combination, and a prefix Alt is over.
  ReleaseHeldBack();
  if (alt_source_ == AltSource::kPrefix) {
    shift_state_ &= kNotAlt;
    alt_source_ = AltSource::kNone;
  }
}

std::optional<std::int64_t> Keyboard::NextDeadline() const {
  if (alt_source_ == AltSource::kPrefix || held_back_) return hold_deadline_;
  return std::nullopt;
}

bool Keyboard::AltHeld(std::int64_t now_ms) {
  Expire(now_ms);
  const bool held = (shift_state_ & kAltBit) != 0;
  if (held) alt_seen_ = true;
  return held;
}

void Keyboard::ClearAltState() {
  shift_state_ &= kNotAlt;
  if (alt_source_ == AltSource::kPrefix) alt_source_ = AltSource::kNone;
  if (alt_source_ == AltSource::kConsole) console_alt_cleared_ = true;
  if (held_back_) {
    const PcKey k = *held_back_;
    held_back_.reset();
    Push(k);  // Alt no longer counts: the letter arrives plain
  }
}

void Keyboard::FocusLost() {
  ReleaseHeldBack();
  shift_state_ &= kNotAlt;
  alt_source_ = AltSource::kNone;
}

}  // namespace cv3
