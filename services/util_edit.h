// The shared utility module of the suite: the one-line entry field with its
// own editing keys.
#pragma once

#include <string>
#include <string_view>

#include "toolkit/machine.h"

namespace cv3 {

// What the field holds while it is edited: the text, the cursor position p
// (1 = the field's first column) and the mode.
struct EditState {
  int width = 0;  // n, the field's width
  std::string text;
  int position = 1;
  bool insert = true;
  // Something was typed since the start or the last Esc, or a text was
  // handed in: only then do Home and End move.
  bool typed = false;
};

// What one key did to the field.
enum class EditOutcome {
  kMoved,    // the cursor moved or the mode changed; the field shows the same
  kTyped,    // one character written at the old position, the rest unchanged
  kRedraw,   // the text changed: the field is written anew
  kRefused,  // nothing changed; the refusal tone sounds
  kDone,     // Enter
};

// The field's answer to one key code (one character, or 0 and a scan code).
EditOutcome EditKey(EditState& field, std::string_view key);

// The entry field on row `row`: the prompt at `column` (0 centres prompt and
// field, and the caller's variable receives the column), the field behind
// it, marked by triangles. A negative width hands in `text` for editing in
// overwrite mode; otherwise the field starts empty in insert mode. A negative
// colour leaves out the triangles. Returns on Enter with the text in `text`.
void EditLine(Machine& m, int row, int& column, int width, int colour, int background,
              std::string_view prompt, std::string& text);

}  // namespace cv3
