// Texts and lists held inside the object instead of behind a pointer, for
// constant tables. A table of string_views or spans needs a load-time
// relocation per pointer in a position-independent program, so the linker
// puts it in .data.rel.ro, which the loader writes: every running process
// then holds its own dirty copy of those pages. A table of these holds no
// address, stays in the shared read-only pages and costs no private memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <span>
#include <string_view>
#include <type_traits>

namespace cv3 {

// A text of at most N bytes, read as a std::string_view.
template <std::size_t N>
class FixedText {
 public:
  constexpr FixedText() = default;
  // A literal up to its first NUL, as a std::string_view made from it reads
  // it; a literal longer than N does not compile.
  template <std::size_t M>
  requires(M <= N + 1) constexpr FixedText(const char (&text)[M]) { Assign(text); }
  // A constant text; one longer than N does not compile.
  consteval FixedText(std::string_view text) {
    if (text.size() > N) throw "text longer than its table's room";
    Assign(text);
  }

  constexpr std::string_view view() const { return {bytes_, size_}; }
  constexpr operator std::string_view() const { return view(); }
  constexpr const char* data() const { return bytes_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }

  friend constexpr bool operator==(const FixedText& a, std::string_view b) { return a.view() == b; }
  friend std::ostream& operator<<(std::ostream& os, const FixedText& t) { return os << t.view(); }

 private:
  constexpr void Assign(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) bytes_[i] = text[i];
    size_ = static_cast<Size>(text.size());
  }

  using Size = std::conditional_t<(N <= 0xFF), std::uint8_t, std::uint16_t>;
  static_assert(N <= 0xFFFF);
  char bytes_[N]{};
  Size size_ = 0;
};

// At most N items, copied from a constant array, read as a std::span.
template <typename T, std::size_t N>
class FixedList {
 public:
  template <std::size_t M>
  requires(M <= N) constexpr FixedList(const T (&items)[M]) : size_(M) {
    for (std::size_t i = 0; i < M; ++i) items_[i] = items[i];
  }

  constexpr std::span<const T> view() const { return {items_, size_}; }
  constexpr operator std::span<const T>() const { return view(); }
  constexpr const T* begin() const { return items_; }
  constexpr const T* end() const { return items_ + size_; }
  constexpr std::size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr const T& operator[](std::size_t i) const { return items_[i]; }

 private:
  T items_[N]{};
  std::conditional_t<(N <= 0xFF), std::uint8_t, std::size_t> size_ = 0;
};

}  // namespace cv3
