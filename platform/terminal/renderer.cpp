#include "platform/terminal/renderer.h"

#include <algorithm>
#include <cstring>

#include "platform/terminal/glyphs.h"

namespace cv3 {

namespace {

// A gap of unchanged cells longer than this is never cheaper to rewrite than
// the longest cursor move (CSI 50;80H, 8 bytes).
constexpr int kMaxGap = 8;

// A frame whose runs are all this short is a set of fields (a time of day,
// hh:mm:ss, is the longest the suite updates on its own), and one this small
// reaches the terminal in a single read: a terminal cannot show half of it,
// and a moment between two fields' updates shows nothing false. The world
// clock's sixteen seconds digits are such a frame, and the markers would add
// 16 bytes to its 106.
constexpr int kFieldCells = 8;
constexpr std::size_t kOneReadBytes = 256;

constexpr std::string_view kSyncBegin = "\x1b[?2026h";
constexpr std::string_view kSyncEnd = "\x1b[?2026l";

struct Pen {
  int fg = -1;  // -1: the terminal's default colour
  int bg = -1;
  bool blink = false;
};

Pen PenOf(int attr, bool blink_bright) {
  Pen p;
  p.fg = attr & 15;
  if (blink_bright) {
    p.bg = ((attr >> 4) & 7) | ((attr & 0x80) ? 8 : 0);
  } else {
    p.bg = (attr >> 4) & 7;
    p.blink = (attr & 0x80) != 0;
  }
  return p;
}

// What a monochrome adapter makes of an attribute, for NO_COLOR: a
// background brighter than its foreground (the bar's 70h, the menus) is
// reverse video, any other cell normal; a bright foreground is bold, bit 7
// blink. A selection (07h in a 70h menu) so still stands out, as normal video
// inside reverse.
struct MonoPen {
  bool reverse = false;
  bool bold = false;
  bool blink = false;
};

int Luma(int pc_color) {
  const Rgb c = kVgaPalette[static_cast<std::size_t>(pc_color & 15)];
  return 299 * c.r + 587 * c.g + 114 * c.b;
}

MonoPen MonoPenOf(int attr, bool blink_bright) {
  const Pen p = PenOf(attr, blink_bright);
  return MonoPen{Luma(p.bg) > Luma(p.fg), (p.fg & 8) != 0, p.blink};
}

// CSI n <final>, with n left out when it is the default 1.
void AppendCsiCount(int n, char final_byte, std::string& out) {
  out += "\x1b[";
  if (n != 1) out += std::to_string(n);
  out.push_back(final_byte);
}

}  // namespace

void Renderer::Resize(int columns, int rows) {
  columns_ = std::max(columns, 1);
  rows_ = std::max(rows, 1);
  Invalidate();
}

void Renderer::Invalidate() {
  full_ = true;
  sgr_ = kUnknown;
  cursor_row_ = cursor_col_ = kUnknown;
  cursor_visible_ = kUnknown;
  cursor_shape_ = kUnknown;
}

void Renderer::AppendMove(int row, int col, std::string& out) const {
  // CUP with default parameters left out: CSI H is 1;1, CSI ;5H is 1;5.
  std::string best = "\x1b[";
  if (row != 1) best += std::to_string(row);
  if (col != 1) {
    best.push_back(';');
    best += std::to_string(col);
  }
  best.push_back('H');
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (cursor_row_ != kUnknown && cursor_col_ != kUnknown) {
    std::string s;
    if (row == cursor_row_) {
      if (col == 1) consider("\r");
      // Never from the right margin (the cursor is unknown there), so no
      // pending wrap can make it act otherwise.
      if (col == cursor_col_ - 1) consider("\b");
      s.clear();
      AppendCsiCount(col, 'G', s);
      consider(s);
      s.clear();
      if (col > cursor_col_) AppendCsiCount(col - cursor_col_, 'C', s);
      if (col < cursor_col_) AppendCsiCount(cursor_col_ - col, 'D', s);
      consider(s);
    } else if (col == cursor_col_) {
      s.clear();
      if (row > cursor_row_) AppendCsiCount(row - cursor_row_, 'B', s);
      if (row < cursor_row_) AppendCsiCount(cursor_row_ - row, 'A', s);
      consider(s);
    } else if (col == 1 && row == cursor_row_ + 1) {
      // Never at the last row (the cursor is inside the terminal), so the
      // line feed cannot scroll.
      consider("\r\n");
    }
  }
  out += best;
}

void Renderer::MoveTo(int row, int col, std::string& out) {
  if (row == cursor_row_ && col == cursor_col_) return;
  AppendMove(row, col, out);
  cursor_row_ = row;
  cursor_col_ = col;
}

void Renderer::AppendSgr(int attr, std::string& out) {
  const std::size_t start = out.size();
  out += "\x1b[";
  const std::size_t params = out.size();
  auto separate = [&out, params] {
    if (out.size() > params) out.push_back(';');
  };
  const bool known = sgr_ != kUnknown && sgr_ != kSgrDefault;
  if (sgr_ == kUnknown) out.push_back('0');  // whatever else the pen had (bold, underline) goes
  if (options_.no_color) {
    const MonoPen to = MonoPenOf(attr, options_.blink_bright);
    const MonoPen from = known ? MonoPenOf(sgr_, options_.blink_bright) : MonoPen{};
    auto flag = [&](bool was, bool is, std::string_view on, std::string_view off) {
      if (was == is) return;
      separate();
      out += is ? on : off;
    };
    flag(from.bold, to.bold, "1", "22");
    flag(from.reverse, to.reverse, "7", "27");
    flag(from.blink, to.blink, "5", "25");
  } else {
    const Pen to = PenOf(attr, options_.blink_bright);
    const Pen from = known ? PenOf(sgr_, options_.blink_bright) : Pen{};
    if (from.fg != to.fg) {
      separate();
      AppendSgrColor(options_.color, false, to.fg, out);
    }
    if (from.bg != to.bg) {
      separate();
      AppendSgrColor(options_.color, true, to.bg, out);
    }
    if (from.blink != to.blink) {
      separate();
      out += to.blink ? "5" : "25";
    }
  }
  if (out.size() == params) {
    out.resize(start);
  } else {
    out.push_back('m');
  }
  sgr_ = attr;
}

void Renderer::WriteCell(int row, int col, Cell cell, std::string& out) {
  MoveTo(row, col, out);
  if (cell.attr != sgr_) AppendSgr(cell.attr, out);
  out += Cp437Utf8(cell.ch);
  front_[(row - 1) * Screen::kColumns + (col - 1)] = cell;
  CursorPast(col);
}

void Renderer::CursorPast(int col) {
  if (col >= columns_) {
    // At the right margin with autowrap off the cursor stays put on most
    // terminals, but not on every one: do not count on it.
    cursor_row_ = cursor_col_ = kUnknown;
  } else {
    cursor_col_ = col + 1;
  }
}

void Renderer::WriteRow(const Screen& screen, int row, int cols, std::string& out) {
  MoveTo(row, 1, out);
  const Cell* cells = &screen.At(row, 1);
  // Glyphs gather here between colour changes; a glyph is copied whole (4
  // bytes) and counted by its size.
  char glyphs[Screen::kColumns * 3 + 1];
  std::size_t n = 0;
  for (int c = 0; c < cols; ++c) {
    const Cell cell = cells[c];
    if (cell.attr != sgr_) {
      out.append(glyphs, n);
      n = 0;
      AppendSgr(cell.attr, out);
    }
    const Utf8Glyph& g = kCp437Utf8[cell.ch];
    std::memcpy(glyphs + n, g.bytes, sizeof g.bytes);
    n += g.size;
  }
  out.append(glyphs, n);
  std::copy(cells, cells + cols, front_.begin() + (row - 1) * Screen::kColumns);
  CursorPast(cols);
}

bool Renderer::WriteGap(const Screen& screen, int row, int col, std::string& out) {
  if (cursor_row_ != row || cursor_col_ == kUnknown || cursor_col_ >= col ||
      col - cursor_col_ > kMaxGap) {
    return false;
  }
  std::string move;
  AppendMove(row, col, move);
  std::string gap;
  const int saved_sgr = sgr_;
  for (int c = cursor_col_; c < col; ++c) {
    const Cell cell = screen.At(row, c);
    if (cell.attr != sgr_) AppendSgr(cell.attr, gap);
    gap += Cp437Utf8(cell.ch);
    if (gap.size() > move.size()) break;
  }
  if (gap.size() > move.size()) {
    sgr_ = saved_sgr;
    return false;
  }
  out += gap;
  cursor_col_ = col;
  return true;
}

void Renderer::Render(const Screen& screen, std::string& out) {
  const std::size_t body_start = out.size();

  if (screen.rows() != front_rows_) full_ = true;
  const bool full = full_;
  if (full) {
    // The default pen, so the clear leaves blank around a screen smaller
    // than the terminal in the terminal's own colours.
    out += "\x1b[0m\x1b[2J";
    sgr_ = kSgrDefault;
    full_ = false;
    front_rows_ = screen.rows();
    front_.resize(static_cast<std::size_t>(screen.rows()) * Screen::kColumns);
  }

  const int shown_rows = std::min(screen.rows(), rows_);
  const int shown_cols = std::min(Screen::kColumns, columns_);
  // Runs of written cells: each one after the first starts where the cell
  // before it in this frame did not end.
  int runs = 0;
  int longest_run = 0;
  if (full) {
    for (int row = 1; row <= shown_rows; ++row) WriteRow(screen, row, shown_cols, out);
  } else {
    int run_start = kUnknown;
    int last_row = kUnknown;
    int last_col = kUnknown;
    // Taken once: neither moves during the frame, and the bytes written to out
    // could alias them, which would make the compiler reload them per cell.
    const Cell* const wanted = screen.cells().data();
    const Cell* const front = front_.data();
    for (int row = 1; row <= shown_rows; ++row) {
      for (int col = 1; col <= shown_cols; ++col) {
        const int at = (row - 1) * Screen::kColumns + (col - 1);
        const Cell want = wanted[at];
        if (front[at] == want) continue;
        bool joined = row == last_row && col == last_col + 1;
        if (!(row == cursor_row_ && col == cursor_col_)) {
          const bool gap_written = WriteGap(screen, row, col, out);
          joined |= gap_written && row == last_row;
        }
        if (!joined) {
          ++runs;
          run_start = col;
        }
        longest_run = std::max(longest_run, col - run_start + 1);
        WriteCell(row, col, want, out);
        last_row = row;
        last_col = col;
      }
    }
  }

  const bool show_cursor = screen.cursor_visible && screen.cursor_row >= 1 &&
                           screen.cursor_row <= shown_rows && screen.cursor_col >= 1 &&
                           screen.cursor_col <= shown_cols;
  if (show_cursor) {
    const int shape = screen.cursor_shape == CursorShape::kBlock ? 2 : 4;
    if (cursor_shape_ != shape) {
      if (options_.linux_console) {
        out += shape == 2 ? "\x1b[?6c" : "\x1b[?2c";
      } else {
        out += shape == 2 ? "\x1b[2 q" : "\x1b[4 q";  // DECSCUSR, steady
      }
      cursor_shape_ = shape;
    }
    MoveTo(screen.cursor_row, screen.cursor_col, out);
    if (cursor_visible_ != 1) {
      out += "\x1b[?25h";
      cursor_visible_ = 1;
    }
  } else if (cursor_visible_ != 0) {
    out += "\x1b[?25l";
    cursor_visible_ = 0;
  }

  // A single run on one row reaches the terminal as one write that cannot
  // show half a change, and the markers would more than double a clock tick;
  // so do fields (above). Anything larger is held back until it is whole.
  const bool fields = longest_run <= kFieldCells && out.size() - body_start <= kOneReadBytes;
  if (options_.sync && out.size() != body_start && (full || (runs > 1 && !fields))) {
    out.insert(body_start, kSyncBegin);
    out += kSyncEnd;
  }
}

}  // namespace cv3
