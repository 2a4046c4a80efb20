// The PC keyboard as the programs see it: the key buffer and the shift-state
// byte (bit 3 = Alt held), fed by decoded terminal input. The PC's second
// status byte (keys held) is not kept: no terminal reports held keys other
// than Alt, so it would always read 0, which is what ClearAltState sets.
//
// Alt reaches us three ways, best first: the kitty protocol's Alt press and
// release, the Linux console's polled shift state, or (every other terminal)
// only as an Esc prefix on the next key. In that last case the prefixed key is
// held back and Alt counts as held until ClearAltState or 100 ms, so a menu
// loop first sees Alt held (AltHeld) and then hands over to the menus: the
// keys typed before Alt are flushed, and ClearAltState lets the letter go
// plain, exactly as holding Alt and typing the letter does on the PC
// (HandOverToMenus in toolkit/input.h names that order). The same holds for an
// Alt combination that reaches us with its Alt press in one read (a slow
// link batches them): a key typed with Alt before anybody looked at Alt is
// held back too. F10 is a bare Alt tap.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/terminal/events.h"

namespace cv3 {

struct PcKey {
  std::uint8_t ch = 0;  // 0: extended key, see scan
  std::uint8_t scan = 0;
  bool operator==(const PcKey&) const = default;
};

class Keyboard {
 public:
  static constexpr int kCapacity = 64;
  static constexpr std::int64_t kPrefixAltMs = 100;
  static constexpr std::uint8_t kAltBit = 8;
  static constexpr std::uint8_t kCtrlBit = 4;

  // Takes one decoded event. Returns false when a key was dropped because the
  // buffer was full (the console then beeps).
  bool Accept(const InputEvent& event, std::int64_t now_ms);
  // The Linux console's shift state, polled while waiting.
  void PolledShift(std::uint8_t state, std::int64_t now_ms);
  // Lets a prefix Alt run out; releases its held-back key as Alt+key.
  void Expire(std::int64_t now_ms);
  // The next moment Expire has work to do, if any.
  std::optional<std::int64_t> NextDeadline() const;

  bool AltHeld(std::int64_t now_ms);
  void ClearAltState();
  void FlushKeys() { head_ = tail_; }
  void FocusLost();

  bool HasKey() const { return head_ != tail_; }
  std::optional<PcKey> Pop();
  bool Push(PcKey key);

 private:
  enum class AltSource : std::uint8_t { kNone, kKitty, kConsole, kPrefix };
  bool AcceptKey(const InputEvent& e, std::int64_t now_ms);
  // One function per way Alt reaches us (the console's is PolledShift).
  void KittyAltPress();
  void KittyAltRelease();
  void KittyReleaseLost(const InputEvent& e);
  void AltTap(std::int64_t now_ms);
  void PrefixAlt(PcKey key, std::int64_t now_ms);
  bool KeyWithAltDown(PcKey key, std::int64_t now_ms);
  // Lets a held-back key go as things stand when another key follows it.
  bool LetHeldBackGo();
  bool PushAltCombination(PcKey plain);
  void HoldBack(PcKey key, std::int64_t now_ms);
  // Lets a held-back key go as the Alt combination it was typed as.
  void ReleaseHeldBack();

  std::array<PcKey, kCapacity + 1> ring_{};
  int head_ = 0;
  int tail_ = 0;
  std::uint8_t shift_state_ = 0;
  AltSource alt_source_ = AltSource::kNone;
  // When a prefix Alt runs out, and when a held-back key goes.
  std::int64_t hold_deadline_ = 0;
  std::optional<PcKey> held_back_;
  // AltHeld has reported the Alt bit since it was last set.
  bool alt_seen_ = false;
  // The Linux console keeps reporting a held Alt after ClearAltState; ignore it
  // until it is seen released.
  bool console_alt_cleared_ = false;
  std::uint8_t polled_ = 0;
};

}  // namespace cv3
