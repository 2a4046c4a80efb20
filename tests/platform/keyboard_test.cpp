#include "platform/terminal/keyboard.h"

#include <gtest/gtest.h>

#include <vector>

namespace cv3 {
namespace {

InputEvent Key(std::uint8_t ch, std::uint8_t scan = 0, std::uint8_t mods = 0,
               bool prefixed = false) {
  InputEvent e = KeyEvent(ch, scan, mods);
  e.esc_prefixed = prefixed;
  return e;
}
std::vector<PcKey> Drain(Keyboard& k) {
  std::vector<PcKey> keys;
  while (auto key = k.Pop()) keys.push_back(*key);
  return keys;
}

TEST(Keyboard, PrefixAltIsSeenBeforeItsLetterArrives) {
  Keyboard k;
  k.Accept(Key('x'), 0);
  k.Accept(Key('s', 0, kModAlt, true), 0);
  // The menu loop sees Alt, flushes what was typed before it...
  ASSERT_TRUE(k.AltHeld(10));
  k.FlushKeys();
  EXPECT_FALSE(k.HasKey());
  // ...and the engine's ClearAltState lets the letter in as a plain key.
  k.ClearAltState();
  EXPECT_FALSE(k.AltHeld(10));
  EXPECT_EQ(Drain(k), (std::vector<PcKey>{{'s', 0}}));
}

TEST(Keyboard, PrefixAltNobodyLooksAtBecomesTheAltCombination) {
  Keyboard k;
  k.Accept(Key('s', 0, kModAlt, true), 0);
  EXPECT_FALSE(k.HasKey());
  ASSERT_TRUE(k.NextDeadline());
  EXPECT_EQ(*k.NextDeadline(), Keyboard::kPrefixAltMs);
  k.Expire(99);
  EXPECT_FALSE(k.HasKey());
  k.Expire(100);
  EXPECT_FALSE(k.AltHeld(100));
  EXPECT_EQ(Drain(k), (std::vector<PcKey>{{0, 31}}));  // Alt+S
}

TEST(Keyboard, SecondKeyReleasesTheHeldBackOne) {
  Keyboard k;
  k.Accept(Key('a', 0, kModAlt, true), 0);
  k.Accept(Key('b'), 5);
  EXPECT_EQ(Drain(k), (std::vector<PcKey>{{0, 30}, {'b', 0}}));
  EXPECT_FALSE(k.AltHeld(5));
}

TEST(Keyboard, KittyAltHeldThenClearedGivesPlainLetters) {
  Keyboard k;
  k.Accept(EventOf(EventType::kAltPress), 0);
  EXPECT_TRUE(k.AltHeld(0));
  k.Accept(Key('x', 0, kModAlt), 1);  // Alt still counts: Alt+X
  k.ClearAltState();
  EXPECT_FALSE(k.AltHeld(2));
  k.Accept(Key('x', 0, kModAlt), 3);  // physically held, but cleared: plain
  EXPECT_EQ(Drain(k), (std::vector<PcKey>{{0, 45}, {'x', 0}}));
  k.Accept(EventOf(EventType::kAltRelease), 4);
  EXPECT_FALSE(k.AltHeld(4));
  k.Accept(EventOf(EventType::kAltPress), 5);
  EXPECT_TRUE(k.AltHeld(5));
}

TEST(Keyboard, AKittyAltKeyArrivingWithItsAltPressWaitsForAltToBeSeen) {
  // One read brings the Alt press and the letter: the menu loop still sees
  // Alt first, and the letter is not flushed with the keys before it.
  Keyboard k;
  k.Accept(Key('q'), 0);
  k.Accept(EventOf(EventType::kAltPress), 0);
  k.Accept(Key('b', 0, kModAlt), 0);
  ASSERT_TRUE(k.AltHeld(1));
  k.FlushKeys();
  k.ClearAltState();
  EXPECT_EQ(Drain(k), (std::vector<PcKey>{{'b', 0}}));
  // Nobody looking at Alt: the key comes as Alt+B once the wait is over.
  Keyboard screen;
  screen.Accept(EventOf(EventType::kAltPress), 0);
  screen.Accept(Key('b', 0, kModAlt), 0);
  ASSERT_TRUE(screen.NextDeadline());
  screen.Expire(Keyboard::kPrefixAltMs - 1);
  EXPECT_FALSE(screen.HasKey());
  screen.Expire(Keyboard::kPrefixAltMs);
  EXPECT_EQ(Drain(screen), (std::vector<PcKey>{{0, 48}}));
  // The whole chord, Alt let go too, before anybody looked: still held.
  Keyboard chord;
  chord.Accept(EventOf(EventType::kAltPress), 0);
  chord.Accept(Key('b', 0, kModAlt), 0);
  chord.Accept(EventOf(EventType::kAltRelease), 1);
  EXPECT_FALSE(chord.HasKey());
  ASSERT_TRUE(chord.AltHeld(2));
  chord.ClearAltState();
  EXPECT_EQ(Drain(chord), (std::vector<PcKey>{{'b', 0}}));
  // Once Alt was seen, keys typed with it are combinations at once, and
  // letting go of Alt ends it.
  Keyboard seen;
  seen.Accept(EventOf(EventType::kAltPress), 0);
  ASSERT_TRUE(seen.AltHeld(0));
  seen.Accept(Key('b', 0, kModAlt), 1);
  seen.Accept(EventOf(EventType::kAltRelease), 2);
  EXPECT_FALSE(seen.AltHeld(2));
  EXPECT_EQ(Drain(seen), (std::vector<PcKey>{{0, 48}}));
}

TEST(Keyboard, ConsoleAltSeenByThePollTakesOverAPrefixedLetter) {
  Keyboard k;
  k.Accept(Key('s', 0, kModAlt, true), 0);
  k.PolledShift(Keyboard::kAltBit, 10);
  ASSERT_TRUE(k.AltHeld(10));
  k.FlushKeys();
  k.ClearAltState();
  EXPECT_EQ(Drain(k), (std::vector<PcKey>{{'s', 0}}));
}

TEST(Keyboard, F10IsABareAltTap) {
  Keyboard k;
  k.Accept(Key(0, scan::kF10), 0);
  EXPECT_FALSE(k.HasKey());
  EXPECT_TRUE(k.AltHeld(50));
  EXPECT_FALSE(k.AltHeld(100));
  k.Accept(Key(0, scan::kF10), 200);
  EXPECT_TRUE(k.AltHeld(200));
  k.ClearAltState();
  EXPECT_FALSE(k.AltHeld(201));
  EXPECT_FALSE(k.HasKey());
}

TEST(Keyboard, LinuxConsolePolledAltAndCtrl) {
  Keyboard k;
  k.PolledShift(Keyboard::kAltBit, 0);
  EXPECT_TRUE(k.AltHeld(0));
  k.ClearAltState();
  k.PolledShift(Keyboard::kAltBit, 40);  // still down: stays cleared
  EXPECT_FALSE(k.AltHeld(40));
  k.PolledShift(0, 80);
  k.PolledShift(Keyboard::kAltBit, 120);
  EXPECT_TRUE(k.AltHeld(120));
  k.PolledShift(Keyboard::kCtrlBit, 160);
  EXPECT_FALSE(k.AltHeld(160));
  k.Accept(Key(0, scan::kLeft), 161);
  k.Accept(Key(0, scan::kRight), 162);
  k.PolledShift(0, 200);
  k.Accept(Key(0, scan::kLeft), 201);
  EXPECT_EQ(Drain(k), (std::vector<PcKey>{{0, 115}, {0, 116}, {0, 75}}));
}

TEST(Keyboard, FocusLossForgetsAlt) {
  Keyboard k;
  k.Accept(EventOf(EventType::kAltPress), 0);
  k.Accept(EventOf(EventType::kFocusOut), 1);
  EXPECT_FALSE(k.AltHeld(1));
}

TEST(Keyboard, BufferIsBoundedAndFlushable) {
  Keyboard k;
  for (int i = 0; i < Keyboard::kCapacity; ++i) EXPECT_TRUE(k.Accept(Key('a'), 0));
  EXPECT_FALSE(k.Accept(Key('b'), 0));
  EXPECT_EQ(Drain(k).size(), static_cast<std::size_t>(Keyboard::kCapacity));
  k.Accept(Key('c'), 0);
  k.FlushKeys();
  EXPECT_FALSE(k.Pop());
}

}  // namespace
}  // namespace cv3
