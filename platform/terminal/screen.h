// The PC text buffer: 80 columns by 25, 43 or 50 rows of (CP437 character,
// attribute) cells, plus the cursor. Plain data, no I/O.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace cv3 {

struct Cell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 7;
  bool operator==(const Cell&) const = default;
};

enum class CursorShape : std::uint8_t { kUnderline, kBlock };

struct Screen {
  static constexpr int kColumns = 80;
  static constexpr int kMaxRows = 50;

  Screen() : cells_(static_cast<std::size_t>(kColumns) * rows_) {}

  // The storage holds exactly the rows shown, so a 25-row program never
  // touches the memory of a 50-row one; rows and storage change together
  // here only. A switch takes one block of the new size (resizing would
  // take a doubled one first); the rows both sizes have are kept, new ones
  // come up blank, and the cursor stays on the screen.
  void SetRows(int rows) {
    rows = rows < 1 ? 1 : rows > kMaxRows ? kMaxRows : rows;
    if (rows != rows_) {
      std::vector<Cell> cells(static_cast<std::size_t>(kColumns) * rows);
      std::copy_n(cells_.begin(), std::min(cells.size(), cells_.size()), cells.begin());
      cells_ = std::move(cells);
      rows_ = rows;
    }
    if (cursor_row > rows_) cursor_row = rows_;
  }
  int rows() const { return rows_; }
  // Row by row, kColumns cells each.
  const std::vector<Cell>& cells() const { return cells_; }

  int cursor_row = 1;  // 1-based, as the PC counts
  int cursor_col = 1;
  bool cursor_visible = false;
  CursorShape cursor_shape = CursorShape::kUnderline;

  bool Contains(int row, int col) const {
    return row >= 1 && row <= rows_ && col >= 1 && col <= kColumns;
  }
  // Precondition: Contains(row, col).
  Cell& At(int row, int col) { return cells_[(row - 1) * kColumns + (col - 1)]; }
  const Cell& At(int row, int col) const { return cells_[(row - 1) * kColumns + (col - 1)]; }

  // Direct cell writes drop cells outside the screen, so a shadow at column 0
  // or below the last row never lands anywhere.
  void Put(int row, int col, std::uint8_t ch, std::uint8_t attr) {
    if (Contains(row, col)) At(row, col) = Cell{ch, attr};
  }
  void PutAttr(int row, int col, std::uint8_t attr) {
    if (Contains(row, col)) At(row, col).attr = attr;
  }
  void PutChar(int row, int col, std::uint8_t ch) {
    if (Contains(row, col)) At(row, col).ch = ch;
  }

  // The 80 character bytes of one row (CP437), for tests and diagnostics.
  std::string RowText(int row) const {
    std::string s;
    if (row < 1 || row > rows_) return s;
    for (int c = 1; c <= kColumns; ++c) s.push_back(static_cast<char>(At(row, c).ch));
    return s;
  }
  std::string Text(int row, int col, int len) const {
    std::string s;
    for (int c = col; c < col + len; ++c) {
      if (Contains(row, c)) s.push_back(static_cast<char>(At(row, c).ch));
    }
    return s;
  }

  void Fill(Cell cell) { cells_.assign(cells_.size(), cell); }

 private:
  int rows_ = 25;
  std::vector<Cell> cells_;
};

}  // namespace cv3
