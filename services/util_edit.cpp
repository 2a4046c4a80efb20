// The one-line entry field of the shared utility module.
#include "services/util_edit.h"

#include <algorithm>
#include <cstdlib>

#include "platform/terminal/events.h"
#include "services/util_screen.h"

namespace cv3 {

namespace {

constexpr std::uint8_t kCtrlD = 4, kBackspace = 8, kEnter = 13, kCtrlT = 20, kEsc = 27;
constexpr char kLeftMarker = '\x10', kRightMarker = '\x11';  // the triangles

// Positions are counted from 1, as the field counts them.
int Length(const EditState& f) { return static_cast<int>(f.text.size()); }
std::size_t Index(int position) { return static_cast<std::size_t>(position - 1); }
bool IsBlank(const EditState& f, int position) { return f.text[Index(position)] == ' '; }

// The first blank from position `from` up to the one before the last
// character, or 0.
int BlankAhead(const EditState& f, int from) {
  for (int q = from; q <= Length(f) - 1; ++q) {
    if (IsBlank(f, q)) return q;
  }
  return 0;
}

EditOutcome Character(EditState& f, char ch) {
  if (f.position > f.width) return EditOutcome::kRefused;
  f.typed = true;
  if (f.position == Length(f) + 1) {
    f.text.push_back(ch);
    ++f.position;
    return EditOutcome::kTyped;
  }
  if (!f.insert) {
    f.text[Index(f.position)] = ch;
    ++f.position;
    return EditOutcome::kTyped;
  }
  // A text handed in may be longer than the field; the width still limits
  // what insertions can add.
  if (Length(f) >= f.width) return EditOutcome::kRefused;
  f.text.insert(Index(f.position), 1, ch);
  ++f.position;
  return EditOutcome::kRedraw;
}

EditOutcome Extended(EditState& f, std::uint8_t code) {
  const bool beyond_end = f.position > Length(f);
  switch (code) {
    case scan::kLeft:
      if (f.position == 1) return EditOutcome::kRefused;
      --f.position;
      return EditOutcome::kMoved;
    case scan::kRight:
      if (beyond_end) return EditOutcome::kRefused;
      ++f.position;
      return EditOutcome::kMoved;
    case scan::kIns:
      f.insert = !f.insert;
      return EditOutcome::kMoved;
    case scan::kDel:
      if (beyond_end) return EditOutcome::kRefused;
      f.text.erase(Index(f.position), 1);
      return EditOutcome::kRedraw;
    case scan::kHome:
      if (!f.typed) return EditOutcome::kRefused;
      f.position = 1;
      return EditOutcome::kMoved;
    case scan::kEnd:
      if (!f.typed) return EditOutcome::kRefused;
      f.position = Length(f) + 1;
      return EditOutcome::kMoved;
    case scan::kCtrlLeft: {
      if (f.text.empty() || f.position <= 2) return EditOutcome::kRefused;
      int to = 1;
      for (int q = f.position - 2; q >= 1; --q) {
        if (IsBlank(f, q)) {
          to = q + 1;
          break;
        }
      }
      f.position = to;
      return EditOutcome::kMoved;
    }
    case scan::kCtrlRight: {
      if (f.text.empty() || beyond_end) return EditOutcome::kRefused;
      const int blank = BlankAhead(f, f.position);
      f.position = blank != 0 ? blank + 1 : Length(f) + 1;
      return EditOutcome::kRedraw;
    }
    default:
      return EditOutcome::kRefused;
  }
}

EditOutcome Control(EditState& f, std::uint8_t code) {
  switch (code) {
    case kEsc:
      f.text.clear();
      f.typed = false;
      return EditOutcome::kRedraw;
    case kBackspace:
      if (f.position == 1) return EditOutcome::kRefused;
      --f.position;
      f.text.erase(Index(f.position), 1);
      return EditOutcome::kRedraw;
    case kEnter:
      return EditOutcome::kDone;
    case kCtrlD:
      if (f.position <= Length(f)) f.text.erase(Index(f.position));
      return EditOutcome::kRedraw;
    case kCtrlT: {
      if (f.text.empty() || f.position > Length(f)) return EditOutcome::kRefused;
      const int blank = BlankAhead(f, f.position);
      if (blank != 0) {
        f.text.erase(Index(f.position), static_cast<std::size_t>(blank - f.position + 1));
      } else {
        f.text.erase(Index(f.position));
      }
      return EditOutcome::kRedraw;
    }
    default:
      return EditOutcome::kRefused;
  }
}

// The field on the screen: its row and first column, and how many columns
// the text took when it was last written (a long text handed in may pass the
// field's end).
struct FieldPlace {
  int row = 1;
  int first = 1;
  int drawn = 0;
};

// Writes text from column `column` of the row, cut at column 80 so a long
// text never runs onto the next row. The text is the user's (typed, pasted
// or handed in), so it is shown, never obeyed.
void WriteCut(Machine& m, int row, int column, std::string_view text) {
  if (column < 1 || column > Screen::kColumns) return;
  const auto room = static_cast<std::size_t>(Screen::kColumns - column + 1);
  m.console.Locate(row, column);
  m.console.ShowText(text.substr(0, room));
}

void Redraw(Machine& m, FieldPlace& place, const EditState& f) {
  std::string shown = f.text;
  const int columns = std::max({Length(f), f.width, place.drawn});
  shown.resize(static_cast<std::size_t>(columns), ' ');
  WriteCut(m, place.row, place.first, shown);
  place.drawn = std::max(Length(f), f.width);
}

}  // namespace

EditOutcome EditKey(EditState& field, std::string_view key) {
  if (key.empty()) return EditOutcome::kRefused;
  const auto first = static_cast<std::uint8_t>(key[0]);
  EditOutcome outcome;
  if (key.size() == 2 && first == 0) {
    outcome = Extended(field, static_cast<std::uint8_t>(key[1]));
  } else if (first >= 32) {
    outcome = Character(field, key[0]);
  } else {
    outcome = Control(field, first);
  }
  // An empty field always types at its first column.
  if (outcome == EditOutcome::kRedraw && field.text.empty()) field.position = 1;
  return outcome;
}

void EditLine(Machine& m, int row, int& column, int width, int colour, int background,
              std::string_view prompt, std::string& text) {
  const bool handed_in = width < 0;
  const bool markers = colour >= 0;
  const int n = std::abs(width);
  const int prompt_part = prompt.empty() ? 0 : static_cast<int>(prompt.size()) + 2;
  if (column == 0) column = Screen::kColumns / 2 - (n + prompt_part) / 2;
  FieldPlace place{row, column + prompt_part, n};

  m.console.SetColor(std::abs(colour), background);
  if (!prompt.empty()) WriteCut(m, row, column, prompt);
  // Markers that would stand off the screen are left out.
  if (markers) WriteCut(m, row, place.first - 1, std::string(1, kLeftMarker));
  WriteCut(m, row, place.first, std::string(static_cast<std::size_t>(n), ' '));
  if (markers) WriteCut(m, row, place.first + n, std::string(1, kRightMarker));

  EditState f;
  f.width = n;
  if (handed_in) {
    f.text = text;
    f.insert = false;
    f.typed = true;
    WriteCut(m, row, place.first, f.text);
    place.drawn = std::max(Length(f), n);
  }

  Screen& s = m.console.screen();
  for (;;) {
    const int cursor = std::min(place.first + f.position - 1, Screen::kColumns);
    if (cursor >= 1) m.console.Locate(row, cursor);
    s.cursor_shape = f.insert ? CursorShape::kUnderline : CursorShape::kBlock;
    s.cursor_visible = true;
    std::string paste;
    const std::string key = m.console.WaitLineKey(paste);
    s.cursor_visible = false;
    s.cursor_shape = CursorShape::kUnderline;
    if (!paste.empty()) {
      // Typed whole, as far as the field takes it; one refusal tone for
      // what it would not take.
      bool refused = false;
      for (const char c : PastedLine(paste)) {
        refused = EditKey(f, std::string(1, c)) == EditOutcome::kRefused || refused;
      }
      Redraw(m, place, f);
      if (refused) RefusalTone(m);
      continue;
    }

    const int at = f.position;
    switch (EditKey(f, key)) {
      case EditOutcome::kDone:
        text = f.text;
        return;
      case EditOutcome::kRefused:
        RefusalTone(m);
        break;
      case EditOutcome::kTyped:
        WriteCut(m, row, place.first + at - 1, std::string(1, f.text[Index(at)]));
        place.drawn = std::max(place.drawn, Length(f));
        break;
      case EditOutcome::kRedraw:
        Redraw(m, place, f);
        break;
      case EditOutcome::kMoved:
        break;
    }
  }
}

}  // namespace cv3
