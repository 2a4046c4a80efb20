// The read-only text viewer of the shared utility module and the small
// operations around it.
#include "services/util_viewer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "platform/disks/dosdrives.h"
#include "platform/pc/text.h"
#include "services/util_files.h"
#include "services/util_screen.h"
#include "toolkit/box.h"
#include "toolkit/textfile.h"

namespace cv3 {

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::string_view kAccessError = "Path/File access error";

// ---- File names ---------------------------------------------------------------

// ---- The window -------------------------------------------------------------

// The scroll indicator: alone, at the top, in between, at the last page.
constexpr std::array<char, 4> kIndicatorSymbols = {'\x08', '\x19', '\x12', '\x18'};

class Viewer {
 public:
  Viewer(Machine& m, int top, int left, int text_foreground, int frame_foreground, int background,
         int count, int visible, int width, const LineList& lines)
      : m_(m),
        top_(top),
        left_(left),
        fg_(text_foreground),
        frame_fg_(frame_foreground),
        bg_(background),
        count_(count),
        // The window shrinks to a shorter file; it always shows one row.
        visible_(std::max(1, std::min(visible, count))),
        width_(std::max(0, width)),
        lines_(lines),
        last_first_(std::max(1, count - visible_ + 1)),
        right_(left + width_ + 3),
        bottom_(top + visible_ + 1) {}

  void DrawWindow(int frame_style, std::string_view title) {
    DrawBox(m_, top_, left_, bottom_, right_, frame_style, frame_fg_, bg_, title);
    DrawDivider(m_, top_, right_ - 2, bottom_, right_ - 2, VerticalDividerStyle(frame_style),
                frame_fg_, bg_);
  }

  void ShowPage() {
    first_ = std::clamp(first_, 1, last_first_);
    for (int i = 1; i <= visible_; ++i) ShowLine(top_ + i, first_ + i - 1);
    UpdateIndicator();
  }

  // Manual scrolling until Esc.
  void KeyLoop() {
    for (;;) {
      const std::string key = m_.console.WaitKeyCode();
      if (static_cast<std::uint8_t>(key.back()) == kEsc) return;
      if (key.size() != 2) {
        RefusalTone(m_);
        continue;
      }
      switch (static_cast<std::uint8_t>(key[1])) {
        case scan::kDown:
          if (first_ == last_first_) {
            RefusalTone(m_);
          } else {
            LineForward();
          }
          break;
        case scan::kUp:
          if (first_ < 2) {
            RefusalTone(m_);
          } else {
            LineBack();
          }
          break;
        case scan::kHome:
          if (first_ == 1) {
            RefusalTone(m_);
          } else {
            first_ = 1;
            ShowPage();
          }
          break;
        case scan::kEnd:
          if (first_ == last_first_) {
            RefusalTone(m_);
          } else {
            first_ = last_first_;
            ShowPage();
          }
          break;
        case scan::kPgUp:
          first_ -= visible_;
          if (first_ < 1) {
            first_ = 1;
            RefusalTone(m_);
          }
          ShowPage();
          break;
        case scan::kPgDn:
          first_ += visible_;
          if (first_ > last_first_) {
            first_ = last_first_;
            RefusalTone(m_);
          }
          ShowPage();
          break;
        default:
          RefusalTone(m_);
          break;
      }
    }
  }

  // Scrolling by itself, a line a second, to the last page. A blank pauses
  // it and the next blank goes on; every other key is read and ignored.
  void AutoLoop(int mode) {
    std::string key;  // read at the end of the previous pass
    for (;;) {
      WaitSeconds(m_, 1);
      if (first_ == last_first_) {
        RefusalTone(m_);
        if (mode == 2) {
          WaitSeconds(m_, 2);
        } else {
          m_.console.WaitKeyCode();
        }
        return;
      }
      if (key == " ") Pause();
      LineForward();
      key = m_.console.InKey();
    }
  }

 private:
  // Line n cut or padded to the width.
  std::string Shown(int n) const {
    std::string text =
        lines_[static_cast<std::size_t>(n - 1)].substr(0, static_cast<std::size_t>(width_));
    text.resize(static_cast<std::size_t>(width_), ' ');
    return text;
  }

  // A file's line is outside text: every byte shows as its glyph, so a form
  // feed, a bell or an escape in a description file is a character to read
  // and never acts on the screen.
  void ShowLine(int row, int n) { ShowAt(m_, row, left_ + 1, fg_, bg_, Shown(n)); }

  void LineForward() {
    ++first_;
    ScrollRegion(m_, top_ + 1, left_ + 1, bottom_ - 1, right_ - 3, 1, 1, "");
    ShowLine(bottom_ - 1, first_ + visible_ - 1);
    UpdateIndicator();
  }

  void LineBack() {
    --first_;
    ScrollRegion(m_, top_ + 1, left_ + 1, bottom_ - 1, right_ - 3, 1, -1, "");
    ShowLine(top_ + 1, first_);
    UpdateIndicator();
  }

  void UpdateIndicator() {
    if (indicator_drawn_) PrintAt(m_, top_ + indicator_row_, right_ - 1, fg_, bg_, " ");
    // Tried in this order; a later match wins.
    if (first_ == 1 && count_ == 1) symbol_ = 0;
    if (first_ == 1 && count_ > 1) symbol_ = 1;
    if (first_ > 1 && first_ < count_) symbol_ = 2;
    if (first_ > 1 && first_ == last_first_) symbol_ = 3;
    if (count_ <= visible_) {
      // The whole file fits: there is nothing to scroll, and the formula
      // below would divide by zero. The indicator stands on the first row.
      indicator_row_ = 1;
    } else {
      const float x = static_cast<float>(count_ - visible_) / static_cast<float>(visible_);
      const float u = std::floor(static_cast<float>(first_) / x + 0.5f);
      indicator_row_ = std::clamp(static_cast<int>(std::min(u, 32767.0f)), 1, visible_);
    }
    PrintAt(m_, top_ + indicator_row_, right_ - 1, fg_, bg_, Symbol());
    indicator_drawn_ = true;
  }

  // The indicator steps through the colours once a clock tick until a blank.
  void Pause() {
    int colour = 0;
    for (;;) {
      colour = colour % 15 + 1;
      PrintAt(m_, top_ + indicator_row_, right_ - 1, colour, bg_, Symbol());
      if (m_.console.InKey() == " ") return;
      BlockFor(m_, m_.pc.clock.MsToTick());
    }
  }

  std::string Symbol() const {
    return std::string(1, kIndicatorSymbols[static_cast<std::size_t>(symbol_)]);
  }

  Machine& m_;
  const int top_, left_, fg_, frame_fg_, bg_, count_, visible_, width_;
  const LineList& lines_;
  const int last_first_;  // the highest first line
  const int right_, bottom_;
  int first_ = 1;  // the first line shown
  int symbol_ = 0;
  int indicator_row_ = 1;  // within the text rows, from 1
  bool indicator_drawn_ = false;
};

}  // namespace

// ---- The viewer -------------------------------------------------------------

void ViewTextFile(Machine& m, std::string_view file_name, int capacity, int top, int left,
                  int text_foreground, int frame_foreground, int background, int frame_style,
                  std::int16_t& count, int visible, int width, std::string_view title, int mode) {
  LineList lines(static_cast<std::size_t>(std::clamp(capacity, 0, 32767)));
  LoadTextLines(m, file_name, count, lines);
  if (count == 0) return;
  const int shown = std::abs(count);
  // The last line that fitted gives way to a mark of the cut.
  if (count < 0)
    lines[static_cast<std::size_t>(shown - 1)] =
        std::string(static_cast<std::size_t>(std::max(0, width)), '*');
  ViewLines(m, top, left, text_foreground, frame_foreground, background, frame_style, shown,
            visible, width, lines, title, mode);
}

bool CutTextLines(TextLineCut& cut, std::string_view bytes, LineList& lines) {
  constexpr char kCtrlZ = '\x1A';
  const int capacity = static_cast<int>(std::min<std::size_t>(lines.size(), 32767));
  for (const char c : bytes) {
    if (cut.ended) break;
    if (cut.after_cr) {
      cut.after_cr = false;
      if (c == '\n') continue;
    }
    if (c == kCtrlZ) {
      cut.ended = true;
      break;
    }
    if (!cut.in_line) {
      // A byte after the last line the list holds: the file goes on.
      if (cut.count == capacity) {
        cut.more = true;
        cut.ended = true;
        break;
      }
      ++cut.count;
      lines[static_cast<std::size_t>(cut.count - 1)].clear();
      cut.in_line = true;
      cut.line_bytes = 0;
    }
    if (c == '\n' || c == '\r') {
      cut.in_line = false;
      cut.after_cr = c == '\r';
      continue;
    }
    if (cut.line_bytes == cut.bound) {
      // Past the byte bound: the reading ends as at a full list, and the
      // mark of the cut takes the next line while there is one.
      if (cut.count < capacity) lines[static_cast<std::size_t>(cut.count++)].clear();
      cut.more = true;
      cut.ended = true;
      break;
    }
    ++cut.line_bytes;
    std::string& line = lines[static_cast<std::size_t>(cut.count - 1)];
    if (line.size() < cut.keep) line.push_back(c);
  }
  return !cut.ended;
}

std::int16_t CutLineCount(const TextLineCut& cut) {
  return static_cast<std::int16_t>(cut.more ? -cut.count : cut.count);
}

void LoadTextLines(Machine& m, std::string_view file_name, std::int16_t& count, LineList& lines) {
  count = 0;
  if (!FileExists(m, file_name)) return;
  const std::unique_ptr<DriveFile> file = OpenRegularFile(m, file_name, kAccessError);
  // Read in blocks only as far as the list needs: a huge file costs no more
  // than its first lines. An empty file holds no line to show, as a missing
  // one; reading a first line from it would end the program with "Input
  // past end of file".
  TextLineCut cut;
  std::string block(1 << 16, '\0');
  for (;;) {
    const std::int64_t n = file->Read(block.data(), block.size());
    if (n < 0) m.console.Fault("Device I/O error", file_name);
    if (n == 0 ||
        !CutTextLines(cut, std::string_view(block.data(), static_cast<std::size_t>(n)), lines))
      break;
  }
  count = CutLineCount(cut);
}

void ViewLines(Machine& m, int top, int left, int text_foreground, int frame_foreground,
               int background, int frame_style, int count, int visible, int width,
               const LineList& lines, std::string_view title, int mode) {
  if (count < 1) return;
  Viewer viewer(m, top, left, text_foreground, frame_foreground, background,
                std::min(count, static_cast<int>(lines.size())), visible, width, lines);
  viewer.DrawWindow(frame_style, title);
  viewer.ShowPage();
  if (mode == 1 || mode == 2) {
    viewer.AutoLoop(mode);
  } else {
    viewer.KeyLoop();
  }
}

// ---- Around the viewer --------------------------------------------------------

bool FileExists(Machine& m, std::string_view name) {
  if (name.empty()) return false;
  // The last part of the name: behind the last separator or the drive's colon.
  const std::size_t cut = name.find_last_of("\\/:");
  const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  if (last.find_first_of("*?") != std::string_view::npos) {
    // Every kind of entry counts, as the DOS search with all attribute bits
    // finds it, on either kind of drive.
    std::string record;
    std::int16_t error = 1;
    FindFirstEntry(m, name, 63, record, error);
    return error == 0;
  }
  return m.drives.Resolve(name, true).ok();
}

}  // namespace cv3
