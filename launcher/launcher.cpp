#include "launcher/launcher.h"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

#include "frame/menuprog.h"
#include "platform/disks/dosdrives.h"
#include "platform/pc/text.h"
#include "services/util_calendar.h"
#include "services/util_datetime.h"
#include "services/util_edit.h"
#include "services/util_files.h"
#include "services/util_screen.h"
#include "services/util_viewer.h"
#include "toolkit/box.h"
#include "toolkit/colors.h"
#include "toolkit/input.h"
#include "toolkit/textfile.h"

namespace cv3 {

namespace {

// "Exit" stands at column 76, as in the other programs' bars.
constexpr std::string_view kBar =
    " Programs   Utilities                                                      Exit ";
static_assert(kBar.size() == 80 && kBar.substr(12, 9) == "Utilities" &&
              kBar.substr(75, 4) == "Exit");
constexpr std::array<std::int16_t, 3> kTitleHot = {1, 1, 2};

constexpr MenuItemDef kProgramsMenu[] = {
    {"Calculator", 1, 1, 0},   {"World Clock", 1, 1, 0}, {"System Information", 1, 1, 0},
    {"Volume Label", 1, 1, 0}, {"~", 0, 0, 0},           {"Conversions", 2, 1, 0}};
constexpr MenuItemDef kUtilitiesMenu[] = {{"Calendar", 1, 1, 0},
                                          {"Set Date", 5, 1, 0},
                                          {"Set Time", 5, 1, 0},
                                          {"~", 0, 0, 0},
                                          {"File List", 1, 1, 0}};
constexpr MenuItemDef kExitMenu[] = {{"Exit To DOS", 9, 1, 0}};
constexpr MenuDef kMenuDefs[] = {{20, kProgramsMenu}, {13, kUtilitiesMenu}, {13, kExitMenu}};
constexpr auto kMenus = PackMenus<kMenuDefs>();
// The titles' menu numbers, in the bar's order.
constexpr std::int16_t kPrograms = 1, kUtilities = 2, kExit = 3;

// The windows of the Utilities title, in the suite's colours.
constexpr int kFg = kTextForeground, kBg = kWorkBackground;
constexpr int kFrameStyle = 5;  // double, with a shadow

// The work area is rows 2-24; a window of h rows and w columns stands
// centred in it.
constexpr int CentredTop(int rows) { return 2 + (23 - rows) / 2; }
constexpr int CentredLeft(int columns) { return (Screen::kColumns - columns) / 2 + 1; }

// Every window of the title puts back what it covered when it closes, and
// the pointer is hidden while it is open.
class CoveredScreen {
 public:
  explicit CoveredScreen(Machine& m) : m_(m) {
    MouseOff(m_);
    saved_ = m_.pc.screen;
  }
  // An end of the program unwinding through the window leaves the screen
  // as the program left it.
  ~CoveredScreen() {
    if (std::uncaught_exceptions() > 0) return;
    Restore();
    MouseOn(m_);
  }
  CoveredScreen(const CoveredScreen&) = delete;
  CoveredScreen& operator=(const CoveredScreen&) = delete;
  void Restore() { m_.pc.screen = saved_; }

 private:
  Machine& m_;
  Screen saved_;
};

std::string DateOf(int month, int day, int year) {
  char text[40];
  std::snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  return text;
}

// ---- Calendar -------------------------------------------------------------------

void CalendarScreen(Machine& m) {
  CoveredScreen covered(m);
  std::int16_t today_month = 0, today_day = 0, today_year = 0;
  DateFields(m.console.Today(), today_month, today_day, today_year);
  int month = today_month, year = today_year;
  for (;;) {
    // Only today's month lights a day: the others are given a day that no
    // month has.
    const bool this_month = month == today_month && year == today_year;
    ShowCalendar(m, DateOf(month, this_month ? today_day : 99, year), CentredTop(11),
                 CentredLeft(31), kFrameStyle, kFg, kFg, kBg);
    const std::string key = m.console.WaitKeyCode();
    if (key == "\x1B") return;
    const std::uint8_t scan = key.size() == 2 ? static_cast<std::uint8_t>(key[1]) : 0;
    int step = 0;
    if (scan == scan::kPgUp || scan == scan::kLeft) step = -1;
    if (scan == scan::kPgDn || scan == scan::kRight) step = 1;
    if (scan == scan::kHome) {
      month = today_month;
      year = today_year;
      continue;
    }
    const int next = year * 12 + (month - 1) + step;
    if (step == 0 || next < kFirstYear * 12 || next > kLastYear * 12 + 11) {
      RefusalTone(m);
      continue;
    }
    year = next / 12;
    month = next % 12 + 1;
  }
}

// ---- Set Date and Set Time ----------------------------------------------------------

// The clock line shows what was set as soon as the menu loop goes on.
void SetDateScreen(Machine& m) {
  CoveredScreen covered(m);
  SetDateWindow(m, CentredTop(5), CentredLeft(16), kFrameStyle, kFg, kBg);
}

void SetTimeScreen(Machine& m) {
  CoveredScreen covered(m);
  SetTimeWindow(m, CentredTop(5), CentredLeft(16), kFrameStyle, kFg, kBg);
}

// ---- File List -----------------------------------------------------------------------

// ChooseFromList returns only on Enter: the list's own first line is the
// way out.
constexpr std::string_view kCloseLine = "[ Close ]";
constexpr int kListLayout = 3, kListVisible = 15;
constexpr int kPatternWidth = 30;

// A one-line message in a window of its own, held for two seconds. It can
// echo a typed pattern and a host folder's name, so it is shown, not obeyed.
void Message(Machine& m, std::string_view text) {
  const int top = CentredTop(3);
  DrawBox(m, top, 12, top + 2, 69, kFrameStyle, kFg, kBg, "");
  ShowAt(m, top + 1, 0, kFg, kBg, text.substr(0, 54));
  WaitSeconds(m, 2);
}

// Whether the viewer can read the file: a regular file that opens. The
// viewer ends the program on a file it cannot open, which a list the user
// browses must not do.
bool Readable(Machine& m, const std::string& dos_path) {
  return TryOpenRegularFile(m, dos_path) != nullptr;
}

// The folder a pattern names, in full ("C:\\CORV310\\"), and the names part
// after it: the folder is found through the DOS path services, so a
// relative one, one with a drive, forward slashes or ".." all come out the
// same. nullopt for a folder that is not there.
std::optional<std::string> SplitPattern(Machine& m, const std::string& pattern,
                                        std::string& names) {
  const std::size_t cut = pattern.find_last_of("\\/:");
  names = cut == std::string::npos ? pattern : pattern.substr(cut + 1);
  const std::string typed = cut == std::string::npos ? "." : pattern.substr(0, cut + 1);
  // "C:" is that drive's current folder; a trailing separator names the
  // folder itself.
  std::optional<std::string> folder = m.drives.FullPath(typed.back() == ':' ? typed + "." : typed);
  if (folder && folder->back() != '\\') *folder += '\\';
  return folder;
}

// The folder an entry of `folder` leads to, through the same services:
// ".." is the parent whatever the pattern was.
std::optional<std::string> Enter(Machine& m, const std::string& folder, const std::string& name) {
  std::optional<std::string> to = m.drives.FullPath(folder + name);
  if (to && to->back() != '\\') *to += '\\';
  return to;
}

// The name of a folder's last component ("HELP" of "C:\\CORV310\\HELP\\").
std::string LastName(const std::string& folder) {
  const std::size_t end = folder.find_last_not_of('\\');
  if (end == std::string::npos) return {};
  const std::size_t start = folder.find_last_of("\\:", end);
  return folder.substr(start + 1, end - start);
}

// The table's line of the entry named `name` ([ Close ] is line 1), 1 when
// it is not there.
int LineOf(const DirTable& table, const std::string& name) {
  for (std::size_t i = 1; i < table.size(); ++i) {
    if (Trim(table[i][0], " ") == name) return static_cast<int>(i) + 1;
  }
  return 1;
}

void FileListScreen(Machine& m) {
  CoveredScreen covered(m);
  const int top = CentredTop(3);
  DrawBox(m, top, 18, top + 2, 62, kFrameStyle, kFg, kBg, "");
  std::string pattern = "*.*";
  int column = 0;
  EditLine(m, top + 1, column, -kPatternWidth, kFg, kBg, "Files:", pattern);
  const std::string typed(Trim(pattern, " "));
  std::string names;
  std::optional<std::string> found = SplitPattern(m, typed, names);
  if (names.empty()) names = "*.*";
  if (!found) {
    Message(m, "No files match " + typed);
    return;
  }
  std::string folder = *found;
  // Where the list was before a folder was entered, and the entry to open
  // the list at.
  std::optional<std::string> came_from;
  std::string at_name;

  for (;;) {
    covered.Restore();
    std::string search = folder + names;
    DirTable table;
    if (ScanDirectory(m, search, table, "NRHSVDA") == 0) {
      if (!came_from) {
        Message(m, "No files match " + search);
        return;
      }
      // A folder that cannot be read: its message, then the list it was
      // entered from, at its entry.
      Message(m, "This folder cannot be read.");
      at_name = LastName(folder);
      folder = *came_from;
      came_from.reset();
      names = "*.*";
      continue;
    }
    table.insert(table.begin(), DirRow{std::string(kCloseLine), "", "", "", ""});
    int visible = kListVisible, chosen = 0;
    std::string marks;
    FileListLines(m, 4, CentredLeft(FileListWidth(kListLayout) + 6), kFg, kFg, kBg, kFrameStyle,
                  kListLayout, visible, table, chosen, marks, LineOf(table, at_name));
    if (chosen <= 1) return;
    const DirRow& row = table[static_cast<std::size_t>(chosen - 1)];
    const std::string name(Trim(row[0], " "));
    const std::string& attributes = row[4];
    at_name = name;
    if (attributes.find('V') != std::string::npos) {
      RefusalTone(m);  // a volume label is no file to open
      continue;
    }
    if (attributes.find('D') != std::string::npos) {
      std::optional<std::string> to = Enter(m, folder, name);
      if (!to) {
        Message(m, "This folder cannot be read.");
        continue;
      }
      // Up a level, the list opens at the folder left.
      at_name = name == ".." ? LastName(folder) : std::string();
      came_from = folder;
      folder = *to;
      names = "*.*";
      continue;
    }
    const std::string file = folder + name;
    covered.Restore();
    if (!Readable(m, file)) {
      Message(m, "This file cannot be read.");
      continue;
    }
    std::int16_t count = 0;
    ViewTextFile(m, file, 500, 2, 1, kFg, kFg, kBg, kFrameStyle, count, 20, 76, "", 0);
    if (count == 0) Message(m, "This file is empty.");
  }
}

// A program is handed over after the shell look, so it starts on a clean
// screen.
constexpr Next Start(Sibling program) { return HandOver(program, ScreenReset::kShellLook); }
consteval std::int16_t Item(std::int16_t menu, std::string_view text) {
  return ItemNumber(kMenus, menu, text);
}
constexpr DispatchRow<NoState> kDispatch[] = {
    {kPrograms, Item(kPrograms, "Calculator"), nullptr, Start(Sibling::kCalculator)},
    {kPrograms, Item(kPrograms, "World Clock"), nullptr, Start(Sibling::kWorldClock)},
    {kPrograms, Item(kPrograms, "System Information"), nullptr, Start(Sibling::kSystemInformation)},
    {kPrograms, Item(kPrograms, "Volume Label"), nullptr, Start(Sibling::kVolumeLabel)},
    {kPrograms, Item(kPrograms, "Conversions"), nullptr, Start(Sibling::kConversions)},
    {kUtilities, Item(kUtilities, "Calendar"), Staying<CalendarScreen>},
    {kUtilities, Item(kUtilities, "Set Date"), Staying<SetDateScreen>},
    {kUtilities, Item(kUtilities, "Set Time"), Staying<SetTimeScreen>},
    {kUtilities, Item(kUtilities, "File List"), Staying<FileListScreen>},
    {kExit, Item(kExit, "Exit To DOS"), nullptr, kToShell},
};

constexpr MenuProgram<NoState> kLauncher = {kBar, kTitleHot, kMenus, kDispatch};

}  // namespace

void RunLauncher(Machine& m) { RunMenuProgram(m, kLauncher); }

}  // namespace cv3
