#include "calc/eval.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace cv3 {
namespace {

bool IsOperator(char c) { return c == '^' || c == '*' || c == '/' || c == '+' || c == '-'; }

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

// The working text of the grouping pass. Every wrap inserts one parenthesis
// next to an operator or next to a partner parenthesis, and the original
// characters never move relative to each other. So the text is kept as the
// original characters with a gap before each one and one at the end; an
// inserted "(" always lands at the start of a gap or after another inserted
// "(", an inserted ")" at the end of a gap or before another inserted ")",
// which keeps every gap of the form "((...))" and lets it be two counts.
// Partners are found through a segment tree over the units (gap 0, char 0,
// gap 1, char 1, ..., gap m) holding each unit's depth change, so a wrap costs
// O(log n) instead of a scan and an insertion into the text.
class GroupedText {
 public:
  explicit GroupedText(std::string chars)
      : chars_(std::move(chars)), opens_(chars_.size() + 1, 0), closes_(chars_.size() + 1, 0) {
    const std::size_t units = 2 * chars_.size() + 1;
    leaves_ = 1;
    while (leaves_ < units) leaves_ *= 2;
    tree_.assign(2 * leaves_, Depth{});
    for (std::size_t j = 0; j < chars_.size(); ++j) {
      if (chars_[j] == '(') tree_[leaves_ + 2 * j + 1] = {1, 0, 1};
      if (chars_[j] == ')') tree_[leaves_ + 2 * j + 1] = {-1, -1, 0};
    }
    for (std::size_t n = leaves_ - 1; n >= 1; --n) {
      tree_[n] = Join(tree_[2 * n], tree_[2 * n + 1]);
    }
  }

  std::size_t Length() const { return chars_.size(); }
  char At(std::size_t j) const { return chars_[j]; }
  bool GapEmpty(std::size_t g) const { return opens_[g] == 0 && closes_[g] == 0; }

  // True when the character just before the original character j (a minus)
  // is a digit, "." or ")", so that the minus is a binary operator.
  bool FollowsOperand(std::size_t j) const {
    if (closes_[j] > 0) return true;
    if (opens_[j] > 0 || j == 0) return false;
    return IsNumberChar(chars_[j - 1]) || chars_[j - 1] == ')';
  }

  // Closes off the operand on one side of the operator at original index p:
  // direction negative = left, otherwise right.
  void WrapOperand(std::size_t p, int direction) {
    if (direction < 0) {
      WrapLeft(p);
    } else {
      WrapRight(p);
    }
  }

  // The text with the pair that step 1 added removed again.
  std::string Text() const {
    std::string out;
    std::size_t total = chars_.size();
    for (std::size_t g = 0; g < opens_.size(); ++g) {
      total += static_cast<std::size_t>(opens_[g] + closes_[g]);
    }
    out.reserve(total);
    for (std::size_t g = 0; g < opens_.size(); ++g) {
      out.append(static_cast<std::size_t>(opens_[g]), '(');
      out.append(static_cast<std::size_t>(closes_[g]), ')');
      if (g < chars_.size()) out.push_back(chars_[g]);
    }
    return out.substr(1, out.size() - 2);
  }

 private:
  // Depth change of a stretch of text, its lowest running depth from the left
  // and its highest running depth from the right (both counting the empty
  // stretch, so min_prefix <= 0 <= max_suffix).
  struct Depth {
    std::int64_t sum = 0;
    std::int64_t min_prefix = 0;
    std::int64_t max_suffix = 0;
  };

  static Depth Join(const Depth& l, const Depth& r) {
    return {l.sum + r.sum, std::min(l.min_prefix, l.sum + r.min_prefix),
            std::max(r.max_suffix, r.sum + l.max_suffix)};
  }

  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  static std::size_t GapUnit(std::size_t g) { return 2 * g; }
  static std::size_t CharUnit(std::size_t j) { return 2 * j + 1; }

  void AddParen(std::size_t g, bool open) {
    (open ? opens_ : closes_)[g] += 1;
    const std::int64_t d = opens_[g] - closes_[g];
    std::size_t n = leaves_ + GapUnit(g);
    tree_[n] = {d, std::min<std::int64_t>(0, d), std::max<std::int64_t>(0, d)};
    for (n /= 2; n >= 1; n /= 2) tree_[n] = Join(tree_[2 * n], tree_[2 * n + 1]);
  }

  // First unit u >= from at which the running depth from the start of unit
  // from drops to -need, or kNone.
  std::size_t FindRight(std::size_t from, std::int64_t need) const {
    std::int64_t acc = 0;
    return FindRight(1, 0, leaves_, from, need, acc);
  }
  std::size_t FindRight(std::size_t n, std::size_t lo, std::size_t hi, std::size_t from,
                        std::int64_t need, std::int64_t& acc) const {
    if (hi <= from) return kNone;
    if (lo >= from && acc + tree_[n].min_prefix > -need) {
      acc += tree_[n].sum;
      return kNone;
    }
    if (hi - lo == 1) return lo;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t u = FindRight(2 * n, lo, mid, from, need, acc);
    return u != kNone ? u : FindRight(2 * n + 1, mid, hi, from, need, acc);
  }

  // Last unit u <= upto such that units u..upto rise by at least need, read
  // from the right: the leftward partner search, or kNone.
  std::size_t FindLeft(std::size_t upto, std::int64_t need) const {
    std::int64_t acc = 0;
    return FindLeft(1, 0, leaves_, upto, need, acc);
  }
  std::size_t FindLeft(std::size_t n, std::size_t lo, std::size_t hi, std::size_t upto,
                       std::int64_t need, std::int64_t& acc) const {
    if (lo > upto) return kNone;
    if (hi - 1 <= upto && acc + tree_[n].max_suffix < need) {
      acc += tree_[n].sum;
      return kNone;
    }
    if (hi - lo == 1) return lo;
    const std::size_t mid = lo + (hi - lo) / 2;
    const std::size_t u = FindLeft(2 * n + 1, mid, hi, upto, need, acc);
    return u != kNone ? u : FindLeft(2 * n, lo, mid, upto, need, acc);
  }

  // A ")" just before the partner of a "(", whose search starts at unit from
  // with need closes still to come. Without a partner the search stops at
  // the end and the ")" goes before the last character.
  void CloseBeforePartner(std::size_t from, std::int64_t need) {
    const std::size_t u = FindRight(from, need);
    if (u != kNone) {
      AddParen(u / 2, false);
    } else {
      AddParen(closes_.back() > 0 ? chars_.size() : chars_.size() - 1, false);
    }
  }

  // A "(" just after the partner of a ")"; without one, after the first
  // character.
  void OpenAfterPartner(std::size_t upto, std::int64_t need) {
    const std::size_t u = upto == kNone ? kNone : FindLeft(upto, need);
    if (u != kNone) {
      AddParen((u + 1) / 2, true);
    } else {
      AddParen(opens_[0] > 0 ? 0 : 1, true);
    }
  }

  void WrapRight(std::size_t p) {
    for (std::size_t g = p + 1;; ++g) {
      if (opens_[g] > 0) {
        // The gap's first "(" opens a group. The rest of the gap is
        // opens - 1 "(" and then the ")"; the partner may be among them.
        const std::int64_t rest = opens_[g] - 1 - closes_[g];
        if (rest < 0) {
          AddParen(g, false);
        } else {
          CloseBeforePartner(CharUnit(g), rest + 1);
        }
        return;
      }
      // The gap's ")" close enclosing groups and are passed over.
      if (g == chars_.size()) {
        AddParen(g, false);
        return;
      }
      const char c = chars_[g];
      if (IsOperator(c)) {
        AddParen(g, false);
        return;
      }
      if (c == '(') {
        CloseBeforePartner(GapUnit(g + 1), 1);
        return;
      }
    }
  }

  void WrapLeft(std::size_t p) {
    for (std::size_t g = p;; --g) {
      if (closes_[g] > 0) {
        // The gap's last ")" closes a group; read leftwards the rest of the
        // gap is closes - 1 ")" and then the "(", which may hold the partner.
        const std::int64_t rest = closes_[g] - 1 - opens_[g];
        if (rest < 0) {
          AddParen(g, true);
        } else {
          OpenAfterPartner(g == 0 ? kNone : CharUnit(g - 1), rest + 1);
        }
        return;
      }
      // The gap's "(" are passed over.
      if (g == 0) {
        AddParen(0, true);
        return;
      }
      const char c = chars_[g - 1];
      if (IsOperator(c)) {
        AddParen(g, true);
        return;
      }
      if (c == ')') {
        OpenAfterPartner(GapUnit(g - 1), 1);
        return;
      }
    }
  }

  std::string chars_;
  std::vector<std::int64_t> opens_;   // "(" inserted in each gap
  std::vector<std::int64_t> closes_;  // ")" inserted in each gap, after them
  std::size_t leaves_ = 1;
  std::vector<Depth> tree_;
};

// One pass of wraps over the operators of one precedence level, in order.
// After a wrap the operator has moved one place right, and the loop's next
// position is the character after it, so no operator is skipped.
template <typename Pred>
void WrapLevel(GroupedText& t, Pred is_level) {
  for (std::size_t j = 0; j < t.Length(); ++j) {
    if (is_level(t.At(j))) {
      t.WrapOperand(j, 1);
      t.WrapOperand(j, -1);
    }
  }
}

}  // namespace

bool StartsNumber(std::string_view text) { return !text.empty() && IsNumberChar(text.front()); }

bool ParensBalanced(std::string_view text) {
  return std::count(text.begin(), text.end(), '(') == std::count(text.begin(), text.end(), ')');
}

void GroupByPrecedence(std::string& text) {
  GroupedText t("(" + text + ")");

  // Signs. The search resumes two places after each minus, which is just
  // past it after a wrap; after a binary minus it skips the next character,
  // so in 6--4 the second minus is never taken for a sign.
  for (std::size_t j = 0; j < t.Length(); ++j) {
    if (t.At(j) != '-') continue;
    if (!t.FollowsOperand(j)) {
      t.WrapOperand(j, 1);
      t.WrapOperand(j, -1);
    } else if (t.GapEmpty(j + 1)) {
      ++j;
    }
  }
  WrapLevel(t, [](char c) { return c == '^'; });
  WrapLevel(t, [](char c) { return c == '*' || c == '/'; });
  // Every minus again, signs included.
  WrapLevel(t, [](char c) { return c == '+' || c == '-'; });
  text = t.Text();
}

float EvalNumber(std::string_view& text, std::int16_t& code) {
  if (!StartsNumber(text)) {
    code = kEvalMissingNumber;
    return 0.0f;
  }
  std::size_t run = 0;
  while (run < text.size() && IsNumberChar(text[run])) ++run;
  const std::string_view number = text.substr(0, run);
  text.remove_prefix(run);

  // The value is the number at the start of the run: digits with at most one
  // point, so 1.2.3 reads as 1.2 and points alone read as 0.
  std::size_t end = number.find('.');
  if (end != std::string_view::npos) {
    end = std::min(number.find('.', end + 1), number.size());
  } else {
    end = number.size();
  }
  const std::string_view digits = number.substr(0, end);
  if (digits == ".") return 0.0f;
  double d = 0.0;
  const auto [ptr, ec] =
      std::from_chars(digits.data(), digits.data() + end, d, std::chars_format::fixed);
  if (ec == std::errc::result_out_of_range) {
    // Too large for a double only with a non-zero digit before the point;
    // otherwise it is too small and reads as 0.
    const std::string_view whole = digits.substr(0, digits.find('.'));
    d = whole.find_first_not_of('0') != std::string_view::npos ? HUGE_VAL : 0.0;
  }
  return static_cast<float>(d);
}

float EvalExpr(std::string_view& text, std::int16_t& code) {
  // The recursion EvalExpr -> EvalFactor -> EvalExpr as an explicit stack:
  // a grouped line of 1+1+...+1 nests as deep as it has operators.
  enum class Wait : std::uint8_t {
    kFactor,  // EvalExpr waiting for its first operand
    kRight,   // EvalExpr waiting for the rest of the text after op
    kGroup,   // EvalFactor waiting for the expression inside "("
  };
  struct Frame {
    Wait wait;
    char op;     // kRight
    bool minus;  // kGroup: the factor had a sign
    float left;  // kRight
  };
  std::vector<Frame> stack;
  float v = 0.0f;

  // Starts an EvalExpr: its EvalFactor reads a sign and either opens a group
  // (and an inner EvalExpr starts) or reads a number, which is then returned.
  bool call = true;
  for (;;) {
    if (call) {
      stack.push_back({Wait::kFactor, 0, false, 0.0f});
      bool minus = false;
      if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
        minus = true;
      }
      if (!text.empty() && text.front() == '(') {
        text.remove_prefix(1);
        stack.push_back({Wait::kGroup, 0, minus, 0.0f});
        continue;
      }
      v = EvalNumber(text, code);
      if (minus) v = -v;
      call = false;
    }

    // v is the value returned to the frame on top.
    if (stack.empty()) return v;
    const Frame frame = stack.back();
    stack.pop_back();
    switch (frame.wait) {
      case Wait::kFactor:
        if (code == kEvalOk && !text.empty() && IsOperator(text.front())) {
          stack.push_back({Wait::kRight, text.front(), false, v});
          text.remove_prefix(1);
          call = true;
        }
        break;
      case Wait::kGroup:
        // The partner ")" of a well-formed text; whatever stands there.
        if (!text.empty()) text.remove_prefix(1);
        if (frame.minus) v = -v;
        break;
      case Wait::kRight: {
        // Each result is rounded to single; the double operation and one
        // rounding give the correctly rounded single result.
        const double l = frame.left;
        const double r = v;
        switch (frame.op) {
          case '+':
            v = static_cast<float>(l + r);
            break;
          case '-':
            v = static_cast<float>(l - r);
            break;
          case '*':
            v = static_cast<float>(l * r);
            break;
          case '^':
            v = static_cast<float>(std::pow(l, r));
            break;
          default:
            if (r != 0.0) {
              v = static_cast<float>(l / r);
            } else {
              code = kEvalDivisionByZero;
              v = frame.left;
            }
            break;
        }
        break;
      }
    }
  }
}

void Evaluate(std::string_view expression, float& value, std::int16_t& code) {
  std::string text;
  text.reserve(expression.size());
  // Blanks go first, so 1 2 reads as 12 and * * as "**".
  for (const char c : expression) {
    if (c != ' ') text.push_back(c);
  }
  // "**" is "^", replaced from the left: *** becomes ^* and **** ^^.
  std::string powers;
  powers.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '*' && i + 1 < text.size() && text[i + 1] == '*') {
      powers.push_back('^');
      ++i;
    } else {
      powers.push_back(text[i]);
    }
  }
  if (powers.empty()) {
    code = kEvalEmpty;
    return;
  }
  if (!ParensBalanced(powers)) {
    code = kEvalUnbalanced;
    return;
  }
  code = kEvalOk;
  GroupByPrecedence(powers);
  std::string_view rest = powers;
  value = EvalExpr(rest, code);
}

}  // namespace cv3
