// Pure decoder from terminal input bytes to input events: xterm/VT CSI and SS3
// keys with modifier parameters, Linux console function keys, SGR mouse,
// kitty keyboard protocol reports, Esc-prefixed Alt, focus reports, bracketed
// pastes.
// Speaks ECMA-48's control-sequence syntax, xterm's "Control Sequences"
// (ctlseqs: modified keys, SGR mouse 1006, focus 1004, bracketed paste 2004)
// and the kitty keyboard protocol's CSI u reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/terminal/events.h"

namespace cv3 {

class KeyDecoder {
 public:
  // Feeds bytes; appends every complete event to out. A trailing lone Esc, or
  // an incomplete sequence, stays pending until more bytes or Expire().
  void Feed(std::string_view bytes, std::vector<InputEvent>& out);
  // Called when the Esc delay has passed with no more bytes: a pending lone
  // Esc becomes the Esc key; a cut-off sequence is given up as Esc and keys.
  void Expire(std::vector<InputEvent>& out);
  bool HasPending() const { return !pending_.empty(); }
  // Inside a bracketed paste whose end marker has not come yet.
  bool InPaste() const { return in_paste_; }
  // The text of the oldest paste reported (a kPaste event), as CP437 bytes,
  // control codes kept; pastes are taken in the order of their events.
  std::string TakePaste();
  // Forgets pastes whose events were dropped unread (the drain at exit).
  void ForgetPastes() { pastes_.clear(); }

  // A paste keeps at most this many of its bytes; the rest is swallowed.
  static constexpr std::size_t kMaxPasteBytes = 4096;
  static constexpr std::size_t kMaxPastesKept = 8;

 private:
  void AddPasteBytes(std::string_view bytes);
  void FinishPaste(std::vector<InputEvent>& out);

  std::string pending_;
  bool in_paste_ = false;
  std::string paste_;  // the raw bytes of the paste being read
  // At most kMaxPastesKept, oldest first; a vector, since a deque takes
  // its first blocks (about 600 bytes) even while empty.
  std::vector<std::string> pastes_;
};

}  // namespace cv3
