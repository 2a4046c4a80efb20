#include "calc/eval.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "calc/stripchr.h"

namespace cv3 {
namespace {

// A plain transcription of the evaluator: 1-based positions, real insertions
// into the text and real recursion. Slow and stack-hungry, but easy to check
// against the procedure line by line; the production code must agree with it
// on every input.
namespace reference {

bool IsOp(char c) { return c == '^' || c == '*' || c == '/' || c == '+' || c == '-'; }
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '.'; }

using Pos = long;

Pos Len(const std::string& t) { return static_cast<Pos>(t.size()); }
char At(const std::string& t, Pos i) { return t[static_cast<std::size_t>(i - 1)]; }
void InsertBefore(std::string& t, Pos i, char c) {
  t.insert(static_cast<std::size_t>(i - 1), 1, c);
}
void InsertAfter(std::string& t, Pos i, char c) { t.insert(static_cast<std::size_t>(i), 1, c); }

void WrapOperand(std::string& t, Pos p, int direction) {
  Pos i = p;
  if (direction >= 0) {
    for (;;) {
      i = i + 1;
      if (i > Len(t)) {
        t += ')';
        return;
      }
      const char c = At(t, i);
      if (IsOp(c)) {
        InsertBefore(t, i, ')');
        return;
      }
      if (c == '(') {
        int depth = 1;
        do {
          i = i + 1;
          if (i > Len(t)) {
            depth = 0;
          } else if (At(t, i) == ')') {
            --depth;
          } else if (At(t, i) == '(') {
            ++depth;
          }
        } while (depth != 0);
        if (i > Len(t)) i = Len(t);
        InsertBefore(t, i, ')');
        return;
      }
    }
  }
  for (;;) {
    i = i - 1;
    if (i < 1) {
      t.insert(0, 1, '(');
      return;
    }
    const char c = At(t, i);
    if (IsOp(c)) {
      InsertAfter(t, i, '(');
      return;
    }
    if (c == ')') {
      int depth = 1;
      do {
        i = i - 1;
        if (i > 0) {
          if (At(t, i) == '(') {
            --depth;
          } else if (At(t, i) == ')') {
            ++depth;
          }
        } else {
          depth = 0;
        }
      } while (depth != 0);
      if (i < 1) i = 1;
      InsertAfter(t, i, '(');
      return;
    }
  }
}

void GroupByPrecedence(std::string& t) {
  t = "(" + t + ")";
  Pos k = 1;
  for (;;) {
    const std::size_t found = t.find('-', static_cast<std::size_t>(k - 1));
    k = found == std::string::npos ? 0 : static_cast<Pos>(found) + 1;
    if (k == 0) break;
    const char before = At(t, k - 1);
    if (!IsNumberChar(before) && before != ')') {
      WrapOperand(t, k, 1);
      WrapOperand(t, k, -1);
    }
    k = k + 2;
  }
  for (const std::string level : {"^", "*/", "+-"}) {
    k = 1;
    do {
      if (level.find(At(t, k)) != std::string::npos) {
        WrapOperand(t, k, 1);
        WrapOperand(t, k, -1);
        k = k + 2;
      } else {
        k = k + 1;
      }
    } while (k <= Len(t));
  }
  t = t.substr(1, t.size() - 2);
}

bool StartsNumber(const std::string& t) { return !t.empty() && IsNumberChar(t[0]); }

float EvalNumber(std::string& t, std::int16_t& code) {
  if (!StartsNumber(t)) {
    code = 2;
    return 0;
  }
  std::string number;
  while (StartsNumber(t)) {
    number += t[0];
    t.erase(0, 1);
  }
  // strtod stops at a second point and reads points alone as 0.
  return static_cast<float>(std::strtod(number.c_str(), nullptr));
}

float EvalExpr(std::string& t, std::int16_t& code);

float EvalFactor(std::string& t, std::int16_t& code) {
  float v = 0;
  bool sign = false;
  if (!t.empty() && t[0] == '-') {
    t.erase(0, 1);
    sign = true;
  }
  if (!t.empty() && t[0] == '(') {
    t.erase(0, 1);
    v = EvalExpr(t, code);
    if (!t.empty()) t.erase(0, 1);
  } else {
    v = EvalNumber(t, code);
  }
  if (sign) v = -v;
  return v;
}

float EvalExpr(std::string& t, std::int16_t& code) {
  float v = EvalFactor(t, code);
  if (code == 0 && !t.empty() && IsOp(t[0])) {
    const char op = t[0];
    t.erase(0, 1);
    const float w = EvalExpr(t, code);
    switch (op) {
      case '+':
        v = v + w;
        break;
      case '-':
        v = v - w;
        break;
      case '*':
        v = v * w;
        break;
      case '^':
        v = static_cast<float>(std::pow(static_cast<double>(v), static_cast<double>(w)));
        break;
      default:
        if (w != 0) {
          v = v / w;
        } else {
          code = 9;
        }
    }
  }
  return v;
}

// The text as Evaluate hands it to the grouping pass.
std::string Prepare(std::string t) {
  for (std::size_t b = t.find(' '); b != std::string::npos; b = t.find(' ')) t.erase(b, 1);
  for (std::size_t s = t.find("**"); s != std::string::npos; s = t.find("**")) {
    t.replace(s, 2, "^");
  }
  return t;
}

void Evaluate(const std::string& expression, float& value, std::int16_t& code) {
  std::string t = Prepare(expression);
  if (t.empty()) {
    code = 8;
    return;
  }
  if (std::count(t.begin(), t.end(), '(') != std::count(t.begin(), t.end(), ')')) {
    code = 4;
    return;
  }
  code = 0;
  GroupByPrecedence(t);
  value = EvalExpr(t, code);
}

void StripChars(std::string& text, std::string set, std::int16_t& kept) {
  const std::size_t length = text.size();
  while (!text.empty() && !set.empty()) {
    const std::size_t at = text.find(set[0]);
    if (at != std::string::npos) {
      text.erase(at, 1);
    } else {
      set.erase(0, 1);
    }
  }
  kept = static_cast<std::int16_t>(text.size());
  text.append(length - text.size(), ' ');
}

}  // namespace reference

constexpr float kUntouched = -12345.0f;

struct Outcome {
  std::int16_t code = -1;
  float value = kUntouched;
};

Outcome EvaluateText(const std::string& text) {
  Outcome o;
  Evaluate(text, o.value, o.code);
  return o;
}

Outcome RunReference(const std::string& text) {
  Outcome o;
  reference::Evaluate(text, o.value, o.code);
  return o;
}

bool Same(const Outcome& a, const Outcome& b) {
  if (a.code != b.code) return false;
  if (std::isnan(a.value) && std::isnan(b.value)) return true;
  return a.value == b.value && std::signbit(a.value) == std::signbit(b.value);
}

struct Case {
  const char* text;
  std::int16_t code;
  std::optional<float> value;  // none: the value is not looked at
};

// Values are compared exactly: each is what single rounding after every step
// gives, and the grouping decides the order of the steps.
const Case kCases[] = {
    {"2+3*4", 0, 14.0f},
    {"2-3-4", 0, -5.0f},
    {"2^3^2", 0, 64.0f},
    {"-2^2", 0, 4.0f},
    {"2*-3", 0, -6.0f},
    {"-2-3*4", 0, -14.0f},
    {"2*(3+4)-1", 0, 13.0f},
    {"8/4/2", 0, 1.0f},
    {"7/3*3", 0, 7.0f},
    {"2**3", 0, 8.0f},
    {"2***3", 2, std::nullopt},  // ^* : no number after the ^
    {"2****3", 2, std::nullopt},
    {"1 2", 0, 12.0f},
    {"1 + 2 * 3", 0, 7.0f},
    {".5+.5", 0, 1.0f},
    {"1.2.3+1", 0, 1.2f + 1.0f},
    {"2x3", 0, 2.0f},
    {"3(4)", 0, 3.0f},
    {"(2)(3)", 0, 2.0f},
    {"6--4", 2, std::nullopt},
    {"6-(-4)", 0, 10.0f},
    {"+5", 2, std::nullopt},
    {"5+", 2, std::nullopt},
    {".", 0, 0.0f},
    {"...", 0, 0.0f},
    {"5.", 0, 5.0f},
    {"007", 0, 7.0f},
    {"1/0", 9, 1.0f},  // the dividend stays
    {"1/(x)", 9, 1.0f},
    {"1/(2-2)", 9, 1.0f},
    {"(2", 4, std::nullopt},
    {"2)", 4, std::nullopt},
    {"2)+(3", 0, 5.0f},
    {")2(", 2, std::nullopt},
    {"   ", 8, std::nullopt},
    {"", 8, std::nullopt},
    {"-(2+3)", 0, -5.0f},
    {"3-(-2)", 0, 5.0f},
    {"(1)-2*3", 0, -5.0f},
    {"2^-1", 0, 0.5f},
    {"--2", 2, std::nullopt},
    {"2^0.5", 0, 1.41421356f},
    {"10/4*2", 0, 5.0f},
    {"((((7))))", 0, 7.0f},
    // Single rounding after each step: 2^24 + 1 is lost, 2^24 + 2 is not.
    {"16777216+1", 0, 16777216.0f},
    {"16777216+1+1", 0, 16777216.0f},
    {"16777216+(1+1)", 0, 16777218.0f},
    {"0.1+0.2", 0, 0.1f + 0.2f},
    // A number is read at double precision and then rounded to single: the
    // tie this leaves goes to the even 2^24, not up as one rounding would.
    {"16777217.0000000001", 0, 16777216.0f},
    {"100000000000000000000000000000000000000000", 0, INFINITY},
    {"1/.0000000000000000000000000000000000000000001", 0, INFINITY},
};

TEST(EvaluateTest, Table) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const Outcome o = EvaluateText(c.text);
    EXPECT_EQ(o.code, c.code);
    if (c.code == kEvalUnbalanced || c.code == kEvalEmpty) {
      EXPECT_EQ(o.value, kUntouched) << "value written without an evaluation";
    } else {
      EXPECT_NE(o.value, kUntouched) << "value not written";
    }
    if (c.value) {
      EXPECT_EQ(o.value, *c.value);
    }
    EXPECT_TRUE(Same(o, RunReference(c.text)));
  }
}

// Out of range and undefined results are left to IEEE arithmetic.
TEST(EvaluateTest, OutOfRangeIsNotCaught) {
  const Outcome root = EvaluateText("-8^(1/3)");
  EXPECT_EQ(root.code, kEvalOk);
  EXPECT_TRUE(std::isnan(root.value));
  const Outcome pole = EvaluateText("0^-1");
  EXPECT_EQ(pole.code, kEvalOk);
  EXPECT_EQ(pole.value, INFINITY);
  const Outcome nan = EvaluateText("(1/.0000000000000000000000000000000000000000001)*0");
  EXPECT_EQ(nan.code, kEvalOk);
  EXPECT_TRUE(std::isnan(nan.value));

  // Beyond even a double: infinity, and 0 for a fraction too small.
  const std::string huge = "1" + std::string(400, '0');
  const std::string tiny = "." + std::string(400, '0') + "1";
  const struct {
    std::string text;
    float value;
  } kRows[] = {
      {huge, INFINITY},
      {"-" + huge, -INFINITY},
      {huge + ".5", INFINITY},
      {"0" + tiny, 0.0f},
      {tiny + "+1", 1.0f},
      {"2-" + huge, -INFINITY},
      {"000" + huge + "..", INFINITY},
  };
  for (const auto& row : kRows) {
    const Outcome o = EvaluateText(row.text);
    EXPECT_EQ(o.code, kEvalOk) << row.text;
    EXPECT_EQ(o.value, row.value) << row.text;
    EXPECT_TRUE(Same(o, RunReference(row.text))) << row.text;
  }
}

TEST(EvaluateTest, CallersTextIsLeftAlone) {
  const std::string text = "2 ** (3 - 1)";
  std::string copy = text;
  float value = 0;
  std::int16_t code = -1;
  Evaluate(copy, value, code);
  EXPECT_EQ(copy, text);
  EXPECT_EQ(code, kEvalOk);
  EXPECT_EQ(value, 4.0f);
}

TEST(GroupByPrecedenceTest, Table) {
  const struct {
    const char* entry;
    const char* grouped;
  } kRows[] = {
      {"2+3*4", "(2+(3*4))"},
      {"2-3-4", "((2-3)-4)"},
      {"2^3^2", "((2^3)^2)"},
      {"-2^2", "(((-2))^2)"},
      {"2*-3", "(2*((-3)))"},
      {"-2-3*4", "(((-2))-(3*4))"},
      {"2*(3+4)-1", "((2*((3+4)))-1)"},
      // A sign is not seen right after a binary minus.
      {"6--4", "((6-)-4)"},
      {"2)+(3", "(2)+(3)"},
      {"", ""},
      {"12", "12"},
  };
  for (const auto& row : kRows) {
    std::string text = row.entry;
    GroupByPrecedence(text);
    EXPECT_EQ(text, row.grouped) << "entry " << row.entry;
    std::string ref = row.entry;
    reference::GroupByPrecedence(ref);
    EXPECT_EQ(text, ref) << "entry " << row.entry;
  }
}

TEST(EvalExprTest, StopsAtTheEndOfTheExpression) {
  std::string_view text = "(1+2)x+3";
  std::int16_t code = 0;
  EXPECT_EQ(EvalExpr(text, code), 3.0f);
  EXPECT_EQ(code, kEvalOk);
  EXPECT_EQ(text, "x+3");
}

TEST(EvalNumberTest, ReadsTheWholeRunButOnlyItsFirstNumber) {
  std::string_view text = "1.2.3+4";
  std::int16_t code = 0;
  EXPECT_EQ(EvalNumber(text, code), 1.2f);
  EXPECT_EQ(text, "+4");
  EXPECT_EQ(code, kEvalOk);
  EXPECT_EQ(EvalNumber(text, code), 0.0f);
  EXPECT_EQ(code, kEvalMissingNumber);
  EXPECT_EQ(text, "+4");  // nothing removed
}

TEST(EvaluateTest, ParensBalancedCountsOnly) {
  EXPECT_TRUE(ParensBalanced(""));
  EXPECT_TRUE(ParensBalanced(")("));
  EXPECT_TRUE(ParensBalanced("(a)(b)"));
  EXPECT_FALSE(ParensBalanced("(()"));
  EXPECT_TRUE(StartsNumber(".x"));
  EXPECT_FALSE(StartsNumber(""));
  EXPECT_FALSE(StartsNumber("-1"));
}

std::string SumOfOnes(std::size_t length, const std::string& first = "1") {
  std::string text = first;
  while (text.size() + 2 <= length) text += "+1";
  return text;
}

TEST(EvaluateTest, VeryLongLines) {
  const std::string ones = SumOfOnes(100000);
  ASSERT_GE(ones.size(), 99999u);
  Outcome o = EvaluateText(ones);
  EXPECT_EQ(o.code, kEvalOk);
  EXPECT_EQ(o.value, static_cast<float>((ones.size() + 1) / 2));

  // Left to right, every +1 is lost on 2^24; grouped the other way they
  // would add up.
  o = EvaluateText(SumOfOnes(100000, "16777216"));
  EXPECT_EQ(o.code, kEvalOk);
  EXPECT_EQ(o.value, 16777216.0f);

  std::string diff = "100000";
  for (int i = 0; i < 30000; ++i) diff += "-3";
  o = EvaluateText(diff);
  EXPECT_EQ(o.code, kEvalOk);
  EXPECT_EQ(o.value, 10000.0f);
}

TEST(EvaluateTest, DeepNesting) {
  const std::size_t depth = 10000;
  const std::string open(depth, '('), close(depth, ')');
  Outcome o = EvaluateText(open + close);
  EXPECT_EQ(o.code, kEvalMissingNumber);
  o = EvaluateText(open + "2" + close);
  EXPECT_EQ(o.code, kEvalOk);
  EXPECT_EQ(o.value, 2.0f);
  o = EvaluateText(open + close + "+1");
  EXPECT_EQ(o.code, kEvalMissingNumber);

  std::string signs;
  for (std::size_t i = 0; i < depth; ++i) signs += "-(";
  o = EvaluateText(signs + "3" + close);
  EXPECT_EQ(o.code, kEvalOk);
  EXPECT_EQ(o.value, 3.0f);  // an even number of signs

  std::string powers;
  for (std::size_t i = 0; i < depth; ++i) powers += "1^(";
  o = EvaluateText(powers + "2" + close);
  EXPECT_EQ(o.code, kEvalOk);
  EXPECT_EQ(o.value, 1.0f);

  o = EvaluateText(close + open);
  EXPECT_EQ(o.code, kEvalMissingNumber);
}

void ExpectSameAsReference(const std::string& text) {
  const Outcome o = EvaluateText(text);
  const Outcome r = RunReference(text);
  ASSERT_TRUE(Same(o, r)) << "text \"" << text << "\": code " << o.code << " value " << o.value
                          << ", reference code " << r.code << " value " << r.value;
  std::string grouped = reference::Prepare(text);
  std::string ref = grouped;
  GroupByPrecedence(grouped);
  reference::GroupByPrecedence(ref);
  ASSERT_EQ(grouped, ref) << "text \"" << text << "\"";
}

// Every text up to length 7 over a small alphabet that holds both kinds of
// minus, two precedence levels, groups and an outsider.
TEST(ReferenceTest, AllShortTexts) {
  const std::string alphabet = "1-*^()x";
  for (std::size_t length = 0; length <= 7; ++length) {
    std::vector<std::size_t> digit(length, 0);
    for (;;) {
      std::string text;
      for (const std::size_t d : digit) text += alphabet[d];
      ExpectSameAsReference(text);
      if (HasFatalFailure()) return;
      std::size_t i = 0;
      while (i < length && ++digit[i] == alphabet.size()) digit[i++] = 0;
      if (i == length) break;
    }
  }
}

TEST(ReferenceTest, RandomTexts) {
  const std::string alphabet = "0123456789.+-*/^()x E";
  std::mt19937 rng(20240611);
  std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
  std::uniform_int_distribution<std::size_t> length(0, 12);
  for (int n = 0; n < 200000; ++n) {
    std::string text(length(rng), ' ');
    for (char& c : text) c = alphabet[pick(rng)];
    ExpectSameAsReference(text);
    if (HasFatalFailure()) return;
  }
}

// Longer texts, mostly well-formed, with groups nested a few deep so that
// wraps meet many inserted parentheses.
TEST(ReferenceTest, RandomLongTexts) {
  std::mt19937 rng(7);
  const std::string operators = "+-*/^";
  const std::string junk = "()-x.";
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    int open = 0;
    const std::size_t target = 20 + rng() % 300;
    while (text.size() < target) {
      const unsigned r = rng() % 16;
      if (r < 2) {
        text += '(';
        ++open;
      } else if (r < 4 && open > 0) {
        text += ')';
        --open;
      } else if (r < 5) {
        text += '-';
      } else if (r < 6) {
        text += junk[rng() % junk.size()];
      } else {
        text += std::to_string(rng() % 20);
        text += operators[rng() % operators.size()];
      }
    }
    ExpectSameAsReference(text);
    if (HasFatalFailure()) return;
  }
}

TEST(StripCharsTest, Table) {
  const struct {
    const char* text;
    const char* set;
    const char* result;
    std::int16_t kept;
  } kRows[] = {
      {" 4", " ", "4 ", 1},
      {"1 / 2", " ", "1/2  ", 3},
      {"a-b/c-d", "-/", "abcd   ", 4},
      {"a-b/c-d", "/-/", "abcd   ", 4},
      {"abc", "", "abc", 3},
      {"", "abc", "", 0},
      {"aaa", "a", "   ", 0},
      {"abc", "xyz", "abc", 3},
  };
  for (const auto& row : kRows) {
    std::string text = row.text;
    std::int16_t kept = -1;
    StripChars(text, row.set, kept);
    EXPECT_EQ(text, row.result) << "text \"" << row.text << "\" set \"" << row.set << "\"";
    EXPECT_EQ(kept, row.kept) << "text \"" << row.text << "\" set \"" << row.set << "\"";
  }
}

TEST(StripCharsTest, SameAsRemovingOneOccurrenceAtATime) {
  std::mt19937 rng(99);
  for (int n = 0; n < 2000; ++n) {
    std::string text(rng() % 20, ' ');
    for (char& c : text) c = static_cast<char>("ab c\xe9"[rng() % 5]);
    std::string set(rng() % 4, ' ');
    for (char& c : set) c = static_cast<char>("abc \xe9"[rng() % 5]);
    std::string ours = text, theirs = text;
    std::int16_t kept = -1, ref_kept = -2;
    StripChars(ours, set, kept);
    reference::StripChars(theirs, set, ref_kept);
    ASSERT_EQ(ours, theirs) << "text \"" << text << "\" set \"" << set << "\"";
    ASSERT_EQ(kept, ref_kept);
  }
}

}  // namespace
}  // namespace cv3
