// Brings a terminal from what it shows to what a Screen holds, as bytes.
// Pure: no I/O, so the byte counts are exact and testable.
// Speaks ECMA-48 (CUP, SGR) and, from xterm's "Control Sequences" (ctlseqs),
// its 256-colour and direct-colour SGR forms and synchronized update (2026).
#pragma once

#include <string>
#include <vector>

#include "platform/terminal/palette.h"
#include "platform/terminal/screen.h"

namespace cv3 {

class Renderer {
 public:
  struct Options {
    ColorMode color = ColorMode::k256;
    // Attribute bit 7 is a bright background instead of blink.
    bool blink_bright = false;
    // The Linux console sets the cursor shape with its own CSI ? n c; it
    // misreads DECSCUSR and prints its final 'q'.
    bool linux_console = false;
    // Frames go out as synchronized updates (CSI ?2026h ... l).
    bool sync = true;
    // NO_COLOR: no colour code at all; each attribute is shown as a
    // monochrome adapter shows it (see AppendSgr).
    bool no_color = false;
  };

  explicit Renderer(const Options& options) : options_(options) {}

  // The terminal's size in cells; a change means a full repaint.
  void Resize(int columns, int rows);
  // Whether frames may be wrapped in synchronized updates: only where the
  // terminal reported the mode (others may log every marker as an error).
  void SetSynchronizedUpdate(bool on) { options_.sync = on; }
  // Forgets what the terminal shows: the next Render clears it and redraws
  // every cell (after start, a resize, anything else that wrote to it).
  void Invalidate();

  // Appends the bytes that make the terminal show screen: only the cells that
  // differ, in runs, then the cursor's shape, place and visibility where they
  // changed. With sync on, a frame that repaints, or writes more than one run
  // of cells, is one synchronized update (CSI ?2026h ... l); a single run on one row, or
  // a small frame of short runs (fields such as clocks), goes out bare.
  // Appends nothing at all when nothing changed. Expects autowrap off, so that any
  // cell, the bottom-right one too, is written without scrolling. Cells
  // beyond the terminal's size are clipped.
  void Render(const Screen& screen, std::string& out);

 private:
  static constexpr int kUnknown = -1;
  static constexpr int kSgrDefault = -2;  // right after SGR 0

  void MoveTo(int row, int col, std::string& out);
  void AppendMove(int row, int col, std::string& out) const;
  void AppendSgr(int attr, std::string& out);
  void WriteCell(int row, int col, Cell cell, std::string& out);
  // Where the cursor is after a cell written at col.
  void CursorPast(int col);
  // A repaint's row: every one of its first cols cells in one pass, one
  // move and the glyphs, a colour where it changes; as WriteCell would.
  void WriteRow(const Screen& screen, int row, int cols, std::string& out);
  // Writes the unchanged cells from the cursor up to col when that is
  // shorter than a cursor move; returns whether it did.
  bool WriteGap(const Screen& screen, int row, int col, std::string& out);

  Options options_;
  int columns_ = Screen::kColumns;
  int rows_ = 25;
  bool full_ = true;
  int front_rows_ = 0;
  // What the terminal shows, as many rows as the screen has: the most a
  // screen can have would double it for the usual 25.
  std::vector<Cell> front_;
  int sgr_ = kUnknown;  // the attribute the terminal's pen is set to
  int cursor_row_ = kUnknown;
  int cursor_col_ = kUnknown;
  int cursor_visible_ = kUnknown;
  int cursor_shape_ = kUnknown;
};

}  // namespace cv3
