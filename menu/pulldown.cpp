#include "menu/pulldown.h"

#include <algorithm>
#include <memory>

#include "platform/pc/text.h"
#include "toolkit/box.h"
#include "toolkit/input.h"
#include "toolkit/video.h"

namespace cv3 {

namespace {

constexpr char kSeparatorMark = '~';
constexpr char kEnter = 13;
constexpr char kEscape = 27;
constexpr char kBullet = 7;
constexpr char kSeparatorLeft = '\xC3';   // 195, joins the left frame
constexpr char kSeparatorLine = '\xC4';   // 196
constexpr char kSeparatorRight = '\xB4';  // 180, joins the right frame
constexpr int kDropDownFrame = 2;         // single line
// Shadows to the right of the box take two more columns.
constexpr int kRightmostEdge = Screen::kColumns - 2;

// Button states (service 3) the engine acts on.
constexpr int kLeftAlone = 1;
constexpr int kRightAlone = 2;

bool IsSeparator(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  return first != std::string_view::npos && text[first] == kSeparatorMark;
}

struct Title {
  int position = 0;  // of its first letter in the bar text, from 1
  int length = 0;
};

struct Pointer {
  int buttons = 0;
  int column = 1;
  int row = 1;
  bool operator==(const Pointer&) const = default;
};

// Everything one call of the engine keeps while it runs.
struct Run {
  Machine& machine;
  MenuTables& tables;
  const MenuStyle& style;
  int mouse_enabled = 1;
  int shadow = 0;
  int sound = 1;
  int hot_on_normal = 0;
  int hot_on_selected = 0;

  std::array<Title, kMaxMenus + 1> titles{};
  int title_count = 0;

  int menu = 0;
  int item = 0;
  int previous_menu = 0;
  int previous_item = 0;
  bool open = false;           // drop-down mode: a title's drop-down is shown
  bool title_pressed = false;  // the press that opened or switched a title is not yet released
  bool release_seen = false;   // a left-button release was handled in this call
  bool escaped = false;
  std::string last_key{};  // read in the last pass
  bool done = false;

  // The open drop-down's box.
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
  SaveBuffer save{};
};

// --- Tables -----------------------------------------------------------------

int ItemCount(std::int16_t count) { return count < 0 ? 0 : std::min<int>(count, kMaxItems); }
int Count(const Run& r, int menu) {
  return ItemCount(r.tables.counts[static_cast<std::size_t>(menu)]);
}
int Count(const Run& r) { return Count(r, r.menu); }

std::string_view Text(const Run& r, int item) {
  return r.tables.texts[static_cast<std::size_t>(r.menu)][static_cast<std::size_t>(item)];
}
std::int16_t Enabled(const Run& r, int item) {
  return r.tables.enabled[static_cast<std::size_t>(r.menu)][static_cast<std::size_t>(item)];
}
std::int16_t& Mark(Run& r, int item) {
  return r.tables.marks[static_cast<std::size_t>(r.menu)][static_cast<std::size_t>(item)];
}
std::int16_t ItemHot(const Run& r, int item) {
  return r.tables.item_hot[static_cast<std::size_t>(r.menu)][static_cast<std::size_t>(item)];
}
int Width(const Run& r) {
  return std::max<int>(r.tables.widths[static_cast<std::size_t>(r.menu)], 0);
}
bool Separator(const Run& r, int item) {
  return item >= 1 && item <= Count(r) && IsSeparator(Text(r, item));
}

// A title starts at every non-blank that follows a blank; byte 255 is not a
// blank, so it keeps the words of one title together.
void BuildTitles(Run& r) {
  const std::string_view bar = r.tables.bar;
  r.title_count = 0;
  for (std::size_t i = 1; i < bar.size() && r.title_count < kMaxMenus; ++i) {
    if (bar[i] == ' ' || bar[i - 1] != ' ') continue;
    const std::size_t end = std::min(bar.find(' ', i), bar.size());
    r.titles[static_cast<std::size_t>(++r.title_count)] =
        Title{static_cast<int>(i) + 1, static_cast<int>(end - i)};
  }
}

int FirstColumn(const Run& r, int title) {
  return r.titles[static_cast<std::size_t>(title)].position + r.style.bar_column - 1;
}

// The blank before the title, the title and the blank after it; a title at
// the very end of the bar has no blank after it.
std::string_view SpanText(const Run& r, int title) {
  const Title& t = r.titles[static_cast<std::size_t>(title)];
  return r.tables.bar.substr(static_cast<std::size_t>(t.position - 2),
                             static_cast<std::size_t>(t.length + 2));
}

// Separators are made harmless; every text is cut to what its field shows
// after the leading blank, so the texts stay views into the definitions.
void AdjustItems(MenuTables& t) {
  for (std::size_t menu = 1; menu <= kMaxMenus; ++menu) {
    const int count = ItemCount(t.counts[menu]);
    const int width = std::max<int>(t.widths[menu], 0);
    for (std::size_t i = 1; i <= static_cast<std::size_t>(count); ++i) {
      std::string_view& text = t.texts[menu][i];
      if (IsSeparator(text)) {
        t.item_hot[menu][i] = 0;
        t.marks[menu][i] = 0;
        t.enabled[menu][i] = 1;
      }
      const std::size_t shown = width > 1 ? static_cast<std::size_t>(width - 1) : 0;
      text = Trim(Trim(text, " ").substr(0, shown), " ");
    }
  }
}

// --- Mouse ------------------------------------------------------------------

// One service call; without the mouse the registers keep what we put in, so
// the button state reads 0 and the counts read the button number (0 for the
// left button).
std::int16_t Service(Run& r, std::int16_t service, std::int16_t b = 0) {
  std::int16_t a = service;
  std::int16_t c = 0;
  std::int16_t d = 0;
  MouseCall(r.machine, a, b, c, d, r.mouse_enabled);
  return b;
}

Pointer ReadPointer(Run& r) {
  std::int16_t a = kMouseState;
  std::int16_t b = 0;
  std::int16_t c = 0;
  std::int16_t d = 0;
  MouseCall(r.machine, a, b, c, d, r.mouse_enabled);
  return Pointer{b, c / 8 + 1, d / 8 + 1};
}

int LeftReleases(Run& r) { return Service(r, kMouseReleaseCount, kMouseLeft); }

void HidePointer(Run& r) { Service(r, kMouseHide); }
void ShowPointer(Run& r) { Service(r, kMouseShow); }

// A key, a focus-out or a new press ends the wait too: a terminal that lost
// the release must not leave the menus deaf to the keyboard.
void WaitButtonsUp(Run& r) {
  const Mouse& mouse = r.machine.pc.mouse;
  const std::uint32_t mark = mouse.interruptions();
  while (ReadPointer(r).buttons != 0 && mouse.interruptions() == mark) {
    r.machine.pc.WaitInput(-1, WaitKind::kInput);
  }
}

// --- Drawing ----------------------------------------------------------------

void Beep(Run& r) {
  if (r.sound != 1) return;
  HidePointer(r);  // like every drawing operation of the engine
  r.machine.console.Sound(700, 0.2);
  r.machine.console.Sound(880, 0.3);
  ShowPointer(r);
}

int WrapMenu(const Run& r, int menu) {
  if (menu < 1) return r.title_count;
  if (menu > r.title_count) return 1;
  return menu;
}

void TitleHighlight(Run& r) {
  if (r.title_count == 0) return;
  r.menu = WrapMenu(r, r.menu);
  HidePointer(r);
  if (r.previous_menu >= 1 && r.previous_menu <= r.title_count) {
    FastPrint(r.machine, SpanText(r, r.previous_menu), r.style.bar_row,
              FirstColumn(r, r.previous_menu) - 1, r.style.normal);
  }
  FastPrint(r.machine, SpanText(r, r.menu), r.style.bar_row, FirstColumn(r, r.menu) - 1,
            r.style.selected);
  ShowPointer(r);
}

enum class HotLetters { kPlain, kColoured };

void BarHotLetters(Run& r, HotLetters look) {
  const bool coloured = look == HotLetters::kColoured;
  HidePointer(r);
  for (int title = 1; title <= r.title_count; ++title) {
    const int hot = r.tables.title_hot[static_cast<std::size_t>(title)];
    if (hot < 1) continue;
    const int attribute = title == r.menu ? (coloured ? r.hot_on_selected : r.style.selected)
                                          : (coloured ? r.hot_on_normal : r.style.normal);
    SetAttribute(r.machine, r.style.bar_row, FirstColumn(r, title) + hot - 1, attribute);
  }
  ShowPointer(r);
}

void DropDownGeometry(Run& r) {
  r.top = r.style.bar_row + 1;
  r.left = FirstColumn(r, r.menu) - 1;
  r.bottom = r.top + Count(r) + 1;
  r.right = r.left + r.tables.widths[static_cast<std::size_t>(r.menu)] + 1;
  if (r.right > kRightmostEdge) {
    r.left -= r.right - kRightmostEdge;
    r.right = kRightmostEdge;
  }
}

int ItemAttribute(const Run& r, int item) {
  return Enabled(r, item) == 0 ? r.style.disabled : r.style.normal;
}

// An item's field: the menu's width, a leading blank, then its text.
std::string Field(const Run& r, int item) {
  std::string field(static_cast<std::size_t>(Width(r)), ' ');
  const std::string_view text = Text(r, item);
  if (!field.empty()) field.replace(1, text.size(), text);
  return field;
}

// An item as it shows: its field, with a positive mark's bullet in the place
// of the leading blank.
std::string ItemLook(Run& r, int item) {
  std::string text = Field(r, item);
  if (Mark(r, item) > 0 && !text.empty()) text[0] = kBullet;
  return text;
}

void WriteItem(Run& r, int item, int attribute) {
  FastPrint(r.machine, ItemLook(r, item), r.top + item, r.left + 1, attribute);
}

void WriteSeparator(Run& r, int item) {
  const std::string line(static_cast<std::size_t>(Width(r)), kSeparatorLine);
  FastPrint(r.machine, kSeparatorLeft + line + kSeparatorRight, r.top + item, r.left,
            r.style.normal);
}

void OpenDropDown(Run& r) {
  HidePointer(r);
  CloseWindow(r.machine, r.save);
  DropDownGeometry(r);
  if (Count(r) > 0) {
    OpenWindow(r.machine, "", 0, r.top, r.left, r.bottom, r.right, r.style.normal, kDropDownFrame,
               r.shadow, 0, r.save);
    for (int i = 1; i <= Count(r); ++i) {
      if (Separator(r, i)) {
        WriteSeparator(r, i);
      } else {
        WriteItem(r, i, ItemAttribute(r, i));
      }
    }
  }
  r.previous_item = 1;
  ShowPointer(r);
}

void CloseDropDown(Run& r) {
  HidePointer(r);
  CloseWindow(r.machine, r.save);
  r.open = false;
  ShowPointer(r);
}

void ItemHotLetters(Run& r) {
  HidePointer(r);
  for (int i = 1; i <= Count(r); ++i) {
    const int hot = ItemHot(r, i);
    if (Enabled(r, i) != 1 || hot == 0) continue;
    const int attribute = i == r.item && r.item > 0 ? r.hot_on_selected : r.hot_on_normal;
    SetAttribute(r.machine, r.top + i, r.left + hot + 1, attribute);
  }
  ShowPointer(r);
}

void ItemHighlight(Run& r) {
  if (Count(r) == 0) return;
  if (r.item > Count(r)) r.item = 1;
  if (r.item < 1) r.item = Count(r);
  HidePointer(r);
  if (r.previous_item >= 1 && r.previous_item <= Count(r) && !Separator(r, r.previous_item)) {
    WriteItem(r, r.previous_item, ItemAttribute(r, r.previous_item));
  }
  if (!Separator(r, r.item)) WriteItem(r, r.item, r.style.selected);
  ItemHotLetters(r);
  ShowPointer(r);
}

void RemoveItemHighlight(Run& r) {
  HidePointer(r);
  if (r.item >= 1 && r.item <= Count(r) && !Separator(r, r.item)) {
    WriteItem(r, r.item, ItemAttribute(r, r.item));
  }
  r.previous_item = 1;
  r.item = 0;
  ItemHotLetters(r);
  ShowPointer(r);
}

// --- Events -----------------------------------------------------------------

void EndWithEscape(Run& r) {
  r.escaped = true;
  r.done = true;
}

int TitleAt(const Run& r, const Pointer& p) {
  if (p.row != r.style.bar_row) return 0;
  for (int title = 1; title <= r.title_count; ++title) {
    const int first = FirstColumn(r, title);
    const int last = first + r.titles[static_cast<std::size_t>(title)].length - 1;
    if (p.column >= first - 1 && p.column <= last) return title;
  }
  return 0;
}

bool InDropDown(const Run& r, const Pointer& p) {
  return r.open && p.row >= r.style.bar_row + 2 && p.row <= r.style.bar_row + Count(r) + 1 &&
         p.column >= r.left && p.column <= r.right;
}

// The highlight follows the pointer while the button is held.
void FollowPointer(Run& r, const Pointer& p) {
  const int item = p.row - r.top;
  if (item == r.item) return;
  r.previous_item = r.item;
  r.item = item;
  ItemHighlight(r);
}

void ChooseOrRefuse(Run& r) {
  if (Enabled(r, r.item) == 1) {
    r.done = true;
  } else {
    Beep(r);
  }
}

void PressOnTitle(Run& r, int title) {
  r.previous_menu = r.menu;
  r.menu = title;
  if (!r.open) {
    TitleHighlight(r);
    BarHotLetters(r, HotLetters::kPlain);
  } else if (title != r.previous_menu) {
    // Closed first, so a shadow over the bar cannot bring the old title back.
    CloseWindow(r.machine, r.save);
    // The new drop-down starts without a highlight, so the first item the
    // pointer reaches is highlighted.
    r.item = 0;
    TitleHighlight(r);
  } else {
    if (r.item > 0) RemoveItemHighlight(r);
    return;
  }
  OpenDropDown(r);
  ItemHotLetters(r);
  r.open = true;
  r.title_pressed = true;
}

void HandleButtons(Run& r, const Pointer& p) {
  if (p.buttons == kLeftAlone) {
    if (const int title = TitleAt(r, p)) {
      PressOnTitle(r, title);
    } else if (InDropDown(r, p)) {
      FollowPointer(r, p);
    } else if (p.row == r.style.bar_row + 1) {
      // The drop-down's top frame: a drag from the title passes here.
    } else if (r.open && r.release_seen) {
      Beep(r);
      EndWithEscape(r);
    }
  } else if (p.buttons == kRightAlone) {
    Beep(r);
    EndWithEscape(r);
  }
}

void HandleRelease(Run& r, const Pointer& p) {
  const bool on_bar = p.row == r.style.bar_row;
  const bool first_release = r.title_pressed;
  r.title_pressed = false;
  r.release_seen = true;
  if (on_bar && r.open) {
    if (!first_release) {
      // A second click on the open title puts the menu away.
      CloseDropDown(r);
      EndWithEscape(r);
      return;
    }
    r.previous_item = r.item;
    r.item = 1;
    BarHotLetters(r, HotLetters::kPlain);
    if (Count(r) == 0) {
      r.done = true;
      return;
    }
    ItemHighlight(r);
  } else if (InDropDown(r, p)) {
    // The release may come without the motion before it.
    FollowPointer(r, p);
    ChooseOrRefuse(r);
  } else if (r.open) {
    CloseDropDown(r);
    Beep(r);
    EndWithEscape(r);
  }
}

void OpenByKey(Run& r) {
  OpenDropDown(r);
  BarHotLetters(r, HotLetters::kPlain);
  r.item = 1;
  ItemHighlight(r);
  r.open = true;
}

void NextTitle(Run& r, int step) {
  r.previous_menu = r.menu;
  r.menu += step;
  // Closed first, so a shadow over the bar cannot bring the old title back.
  if (r.open) CloseWindow(r.machine, r.save);
  TitleHighlight(r);
  if (!r.open) {
    BarHotLetters(r, HotLetters::kColoured);
    return;
  }
  r.item = 1;
  if (Count(r) > 0) {
    OpenDropDown(r);
    ItemHighlight(r);
  }
}

void NextItem(Run& r, int step) {
  if (!r.open || Count(r) == 0) return;
  r.previous_item = r.item;
  r.item += step;
  if (Separator(r, r.item)) r.item += step;
  ItemHighlight(r);
}

bool TitleHotLetter(Run& r, char key) {
  for (int title = 1; title <= r.title_count; ++title) {
    const Title& t = r.titles[static_cast<std::size_t>(title)];
    const int hot = r.tables.title_hot[static_cast<std::size_t>(title)];
    if (hot < 1 || hot > t.length) continue;
    if (AsciiUpper(r.tables.bar[static_cast<std::size_t>(t.position + hot - 2)]) != AsciiUpper(key))
      continue;
    r.previous_menu = r.menu;
    r.menu = title;
    r.item = 1;
    if (Count(r) == 0) {
      r.done = true;
      return true;
    }
    OpenDropDown(r);
    BarHotLetters(r, HotLetters::kPlain);
    TitleHighlight(r);
    ItemHighlight(r);
    r.open = true;
    return true;
  }
  return false;
}

bool ItemHotLetter(Run& r, char key) {
  for (int i = 1; i <= Count(r); ++i) {
    const int hot = ItemHot(r, i);
    const std::string text = Field(r, i);
    // The field's first character is the leading blank.
    if (Enabled(r, i) != 1 || hot < 1 || static_cast<std::size_t>(hot) >= text.size()) continue;
    if (AsciiUpper(text[static_cast<std::size_t>(hot)]) != AsciiUpper(key)) continue;
    r.previous_item = r.item;
    r.item = i;
    ItemHighlight(r);
    r.done = true;
    return true;
  }
  return false;
}

void HandleKey(Run& r, std::string key) {
  if (key.empty()) return;
  if (key[0] == kEnter) {
    // A title without items shows no drop-down: Enter chooses the title.
    if (r.open && Count(r) > 0 && Enabled(r, r.item) != 1) {
      Beep(r);
    } else if (!r.open && Count(r) > 0) {
      OpenByKey(r);
    } else {
      r.done = true;
    }
    return;
  }
  const bool extended = key.size() == 2;
  if (extended) key.erase(0, 1);
  const auto code = static_cast<std::uint8_t>(key[0]);
  if (extended) {
    switch (code) {
      case scan::kRight:
        NextTitle(r, 1);
        return;
      case scan::kLeft:
        NextTitle(r, -1);
        return;
      case scan::kDown:
        NextItem(r, 1);
        return;
      case scan::kUp:
        NextItem(r, -1);
        return;
      default:
        // A key without a character matches no hot letter.
        Beep(r);
        return;
    }
  }
  if (key[0] == kEscape) {
    if (r.open) {
      CloseDropDown(r);
      TitleHighlight(r);
      Beep(r);
    }
    EndWithEscape(r);
    return;
  }
  const bool matched = r.open ? ItemHotLetter(r, key[0]) : TitleHotLetter(r, key[0]);
  if (!matched) Beep(r);
}

void EventLoop(Run& r, const Pointer& entry) {
  bool first_pass = true;
  Pointer last;
  while (!r.done) {
    ClearAltState(r.machine);
    const std::string key = r.machine.console.InKey();
    r.last_key = key;
    int releases = LeftReleases(r);
    Pointer p = ReadPointer(r);
    // A mouse activation: the press that called us is the first event, even
    // when its release has come in meanwhile.
    if (first_pass && entry.buttons != 0) p = entry;
    // Nothing new: wait for input instead of spinning. A button held still is
    // nothing new either.
    const bool idle =
        key.empty() && releases == 0 && (p.buttons == 0 || (!first_pass && p == last));
    first_pass = false;
    last = p;
    if (idle) {
      r.machine.pc.WaitInput(-1, WaitKind::kIdle);
      continue;
    }

    HandleButtons(r, p);
    if (r.done) break;
    if (releases == 0) releases = LeftReleases(r);
    if (releases > 0) {
      HandleRelease(r, p);
      WaitButtonsUp(r);
      if (r.done) break;
    }
    HandleKey(r, key);
  }
}

void Blink(Run& r, int item) {
  for (int i = 0; i < 3; ++i) {
    WriteItem(r, item, r.style.selected);
    std::int16_t wait = 1;
    WaitKeyOrMouse(r.machine, wait);
    WriteItem(r, item, r.style.normal);
    wait = 1;
    WaitKeyOrMouse(r.machine, wait);
  }
  WriteItem(r, item, r.style.selected);
}

void ChangeMarks(Run& r, int item) {
  std::int16_t& mark = Mark(r, item);
  if (mark == -2) {
    for (int i = 1; i <= Count(r); ++i) {
      if (i != item && Mark(r, i) > 0) Mark(r, i) = static_cast<std::int16_t>(-Mark(r, i));
    }
  }
  if (mark != 2) mark = static_cast<std::int16_t>(-mark);
}

}  // namespace

void LoadMenus(MenuTables& tables, std::string_view bar, std::span<const std::int16_t> title_hot,
               MenuSet menus) {
  // Made afresh in place: assigning a new MenuTables would build the
  // 4 kB temporary on the stack at the deepest point of the start-up.
  std::destroy_at(&tables);
  std::construct_at(&tables);
  tables.bar = bar;
  for (std::size_t i = 0; i < title_hot.size() && i < kMaxMenus; ++i) {
    tables.title_hot[i + 1] = title_hot[i];
  }
  for (std::size_t m = 1; m <= menus.menus.size() && m <= kMaxMenus; ++m) {
    const std::span<const MenuItemDef> items = menus.Items(m - 1);
    const std::size_t count = std::min<std::size_t>(items.size(), kMaxItems);
    tables.counts[m] = static_cast<std::int16_t>(count);
    tables.widths[m] = menus.menus[m - 1].width;
    for (std::size_t i = 1; i <= count; ++i) {
      const MenuItemDef& record = items[i - 1];
      tables.texts[m][i] = record.text;
      tables.item_hot[m][i] = record.hot;
      tables.enabled[m][i] = record.enabled;
      tables.marks[m][i] = record.mark;
    }
  }
}

void PullDown(Machine& m, MenuTables& tables, const MenuStyle& style, int mouse_enabled, int close,
              int start_menu, int shadow, int sound, std::int16_t& menu, std::int16_t& item) {
  Run r{.machine = m,
        .tables = tables,
        .style = style,
        .mouse_enabled = mouse_enabled,
        .shadow = shadow,
        .sound = sound,
        .hot_on_normal = style.normal / 16 * 16 + style.hot % 16,
        .hot_on_selected = style.selected / 16 * 16 + style.hot % 16};

  // Start. Our mouse readings take in pending input, which the PC's driver
  // calls never did: Alt is let go first, so a letter typed right after Alt
  // arrives plain, as the first pass would have had it (a menu loop has done
  // so already in HandOverToMenus; a direct call has not).
  ClearAltState(m);
  const Pointer entry = ReadPointer(r);
  Service(r, kMousePressCount, kMouseLeft);
  Service(r, kMouseReleaseCount, kMouseLeft);
  Service(r, kMouseReleaseCount, kMouseRight);
  HidePointer(r);
  const bool blink = item < 0;
  // The cell writes go to the console's own grid, whatever adapter it reports.
  FastPrint(m, tables.bar, style.bar_row, style.bar_column, style.normal);
  BuildTitles(r);
  AdjustItems(tables);
  r.menu = WrapMenu(r, start_menu);
  if (entry.buttons == 0) {
    TitleHighlight(r);
    BarHotLetters(r, HotLetters::kColoured);
  }
  ShowPointer(r);

  EventLoop(r, entry);

  // End.
  HidePointer(r);
  menu = static_cast<std::int16_t>(r.menu);
  int chosen = r.item;
  // An Esc typed in the pass that ended the call cancels it, even when the
  // mouse chose an item in that same pass.
  const bool escaped = r.escaped || r.last_key == std::string(1, kEscape);
  if (chosen < 0 || chosen > Count(r) || escaped || Separator(r, chosen)) chosen = 0;
  if (blink && chosen > 0) Blink(r, chosen);
  // Marks change only for an item that was chosen.
  if (chosen > 0) ChangeMarks(r, chosen);
  if (close == 1) CloseWindow(m, r.save);
  ShowPointer(r);
  Service(r, kMouseReleaseCount, kMouseLeft);
  Service(r, kMouseReleaseCount, kMouseRight);
  WaitButtonsUp(r);
  item = static_cast<std::int16_t>(chosen);
}

}  // namespace cv3
