// Pure decoder from terminal input bytes to input events: xterm/VT CSI and SS3
// keys with modifier parameters, Linux console function keys, SGR mouse,
// kitty keyboard protocol reports, Esc-prefixed Alt, focus reports.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/events.h"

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

 private:
  std::string pending_;
};

}  // namespace cv3
