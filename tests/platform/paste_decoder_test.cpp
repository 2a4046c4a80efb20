// Bracketed pastes through the decoder: one event per paste, its text kept
// apart as CP437, whatever the cuts between reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/keydecoder.h"

namespace cv3 {
namespace {

const std::string kBegin = "\x1b[200~";
const std::string kEnd = "\x1b[201~";

struct Decoded {
  std::vector<InputEvent> events;
  std::vector<std::string> pastes;
};

Decoded Feed(KeyDecoder& d, const std::vector<std::string>& reads) {
  Decoded r;
  for (const std::string& bytes : reads) d.Feed(bytes, r.events);
  d.Expire(r.events);
  for (const InputEvent& e : r.events) {
    if (e.type == EventType::kPaste) r.pastes.push_back(d.TakePaste());
  }
  return r;
}

// "K97 P3 K98": keys by their code, pastes by their length.
std::string Show(const Decoded& r) {
  std::string s;
  for (const InputEvent& e : r.events) {
    if (!s.empty()) s += ' ';
    if (e.type == EventType::kPaste) {
      s += "P" + std::to_string(e.value);
    } else if (e.type == EventType::kKey) {
      s += "K" + std::to_string(e.ch ? e.ch : 256 + e.scan);
    } else {
      s += "?";
    }
  }
  return s;
}

TEST(Paste, IsOneEventWithItsTextWhereverTheReadsAreCut) {
  struct Case {
    std::string bytes;
    std::string events;
    std::vector<std::string> pastes;
  };
  const Case cases[] = {
      {"a" + kBegin + "1+1+1" + kEnd + "b", "K97 P5 K98", {"1+1+1"}},
      // Escape sequences and control codes inside are text, not keys.
      {kBegin + "x\x1b[A\ty\r\n" + kEnd, "P8", {"x\x1b[A\ty\r\n"}},
      // UTF-8 becomes CP437; what the code page lacks is left out.
      {kBegin + "\xc3\xa9\xe2\x82\xac!" + kEnd, "P2", {"\x82!"}},
      // A near miss of the end marker is text too.
      {kBegin + "\x1b[201x" + kEnd, "P6", {"\x1b[201x"}},
      {kBegin + kEnd + kBegin + "z" + kEnd, "P0 P1", {"", "z"}},
      // An end marker that never comes: the paste ends at Expire.
      {kBegin + "cut\x1b[20", "P7", {"cut\x1b[20"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    for (std::size_t cut = 0; cut <= c.bytes.size(); ++cut) {
      KeyDecoder d;
      const Decoded r = Feed(d, {c.bytes.substr(0, cut), c.bytes.substr(cut)});
      EXPECT_EQ(Show(r), c.events) << "split at " << cut;
      EXPECT_EQ(r.pastes, c.pastes) << "split at " << cut;
      EXPECT_FALSE(d.InPaste());
    }
    std::vector<std::string> bytes_one_by_one;
    for (char b : c.bytes) bytes_one_by_one.emplace_back(1, b);
    KeyDecoder d;
    const Decoded r = Feed(d, bytes_one_by_one);
    EXPECT_EQ(Show(r), c.events) << "byte by byte";
    EXPECT_EQ(r.pastes, c.pastes) << "byte by byte";
  }
}

TEST(Paste, AHugePasteKeepsABoundedTextAndTheKeysAfterIt) {
  KeyDecoder d;
  std::vector<InputEvent> events;
  d.Feed(kBegin, events);
  const std::string chunk(64 * 1024, '1');
  for (int i = 0; i < 16; ++i) d.Feed(chunk, events);  // a megabyte
  EXPECT_TRUE(d.InPaste());
  EXPECT_TRUE(events.empty());
  d.Feed(kEnd + "q", events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].type, EventType::kPaste);
  EXPECT_EQ(d.TakePaste(), std::string(KeyDecoder::kMaxPasteBytes, '1'));
  EXPECT_EQ(events[1].type, EventType::kKey);
  EXPECT_EQ(events[1].ch, 'q');
}

TEST(Paste, PastesNobodyTookAreBoundedAndCanBeForgotten) {
  KeyDecoder d;
  std::vector<InputEvent> events;
  for (std::size_t i = 0; i < KeyDecoder::kMaxPastesKept + 3; ++i) {
    d.Feed(kBegin + std::to_string(i) + kEnd, events);
  }
  // The oldest went: the newest are kept.
  EXPECT_EQ(d.TakePaste(), "3");
  d.ForgetPastes();
  EXPECT_EQ(d.TakePaste(), "");
}

}  // namespace
}  // namespace cv3
