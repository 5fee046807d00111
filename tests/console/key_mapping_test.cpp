#include "console/key_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// Feeds the bytes, lets the terminal fall idle, and returns every key that came out.
std::vector<KeyString> decode(const std::string& bytes) {
  KeyDecoder decoder;
  for (char ch : bytes) decoder.feedByte(static_cast<unsigned char>(ch));
  decoder.idle();
  std::vector<KeyString> keys;
  while (auto key = decoder.nextKey()) keys.push_back(*key);
  return keys;
}

KeyString one(char ch) { return KeyString(1, ch); }
KeyString nonAscii() { return KeyString(1, kNonAsciiKey); }

TEST(KeyMapping, RecognisedKeysGiveTheirPcKeyStrings) {
  struct Case {
    TermKey key;
    KeyString expected;
  };
  const Case cases[] = {
      {TermKey::Enter, one(13)},       {TermKey::Backspace, one(8)},
      {TermKey::ShiftTab, scanKey(15)}, {TermKey::F1, scanKey(59)},
      {TermKey::F5, scanKey(63)},       {TermKey::F10, scanKey(68)},
      {TermKey::F11, scanKey(133)},     {TermKey::F12, scanKey(134)},
      {TermKey::Home, scanKey(71)},     {TermKey::Up, scanKey(72)},
      {TermKey::PageUp, scanKey(73)},   {TermKey::Left, scanKey(75)},
      {TermKey::Right, scanKey(77)},    {TermKey::End, scanKey(79)},
      {TermKey::Down, scanKey(80)},     {TermKey::PageDown, scanKey(81)},
      {TermKey::Insert, scanKey(82)},   {TermKey::Delete, scanKey(83)},
  };
  for (const Case& c : cases) {
    auto mapped = mapTermKey(c.key);
    ASSERT_TRUE(mapped.has_value()) << static_cast<int>(c.key);
    EXPECT_EQ(*mapped, c.expected) << static_cast<int>(c.key);
    ASSERT_EQ(mapped->size(), c.expected.size());
  }
}

TEST(KeyMapping, EventsAndUnknownKeysAreNeverKeys) {
  for (TermKey key : {TermKey::Resize, TermKey::Mouse, TermKey::Focus, TermKey::Other}) {
    EXPECT_FALSE(mapTermKey(key).has_value()) << static_cast<int>(key);
    KeyDecoder decoder;
    decoder.feedKey(key);
    decoder.idle();
    EXPECT_FALSE(decoder.nextKey().has_value()) << static_cast<int>(key);
  }
}

TEST(KeyDecoder, BytesBecomeKeys) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<KeyString> expected;
  };
  const Case cases[] = {
      {"letters and digits", "aZ5 ", {one('a'), one('Z'), one('5'), one(' ')}},
      {"CR and LF are Enter", "\r\n", {one(13), one(13)}},
      {"BS and DEL are Backspace", "\b\x7f", {one(8), one(8)}},
      {"Tab", "\t", {one(9)}},
      {"other control keys pass", "\x01\x1a", {one(1), one(26)}},
      {"NUL is Ctrl-@", std::string(1, '\0'), {scanKey(3)}},
      {"lone Esc after the delay", "\x1b", {one(27)}},
      {"Esc twice", "\x1b\x1b", {one(27), one(27)}},
      {"unknown CSI dropped whole", "\x1b[99~x", {one('x')}},
      {"CSI with parameters and intermediates", "\x1b[1;5 qy", {one('y')}},
      {"focus in and out", "\x1b[I\x1b[Oa", {one('a')}},
      {"SGR mouse report", "\x1b[<0;12;5Mb", {one('b')}},
      {"old mouse report with raw bytes", "\x1b[M !!c", {one('c')}},
      {"SS3 key curses did not know", "\x1bOXd", {one('d')}},
      {"control string up to BEL", "\x1b]11;rgb:0/0/0\x07" "e", {one('e')}},
      {"control string up to ST", "\x1bP1$r0m\x1b\\f", {one('f')}},
      {"Alt with a letter", "\x1bqg", {one('g')}},
      {"sequence cut short by a new Esc", "\x1b[12\x1b[A", {}},
      {"two-byte UTF-8 is one key", "\xc3\xa9", {nonAscii()}},
      {"four-byte UTF-8 is one key", "\xf0\x9f\x98\x80h", {nonAscii(), one('h')}},
      {"Alt with UTF-8 dropped", "\x1b\xc3\xa9i", {one('i')}},
      {"stray continuation byte", "\x80", {nonAscii()}},
      {"legacy 8-bit byte", "\xe9z", {nonAscii(), one('z')}},
      {"UTF-8 broken by ASCII", "\xe2\x82j", {nonAscii(), one('j')}},
      {"UTF-8 cut off at idle", "\xe2\x82", {nonAscii()}},
      {"half a sequence at idle", "\x1b[1;", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.expected) << c.name;
  }
}

TEST(KeyDecoder, EscWaitsForIdleAndARecognisedKeyEndsIt) {
  KeyDecoder decoder;
  decoder.feedByte(27);
  EXPECT_FALSE(decoder.nextKey().has_value());  // could still begin a sequence
  EXPECT_FALSE(decoder.midSequence());          // but curses has already waited for it
  decoder.feedKey(TermKey::Up);
  EXPECT_EQ(decoder.nextKey(), one(27));
  EXPECT_EQ(decoder.nextKey(), scanKey(72));

  decoder.feedByte(27);
  decoder.feedByte('[');
  EXPECT_TRUE(decoder.midSequence());
  decoder.feedKey(TermKey::F1);  // the half sequence is dropped, not read as Esc and '['
  EXPECT_EQ(decoder.nextKey(), scanKey(59));
  EXPECT_FALSE(decoder.nextKey().has_value());
}

TEST(KeyDecoder, NonAsciiKeyHasNoMorseRowWhenFoldedToSevenBits) {
  EXPECT_EQ(static_cast<unsigned char>(kNonAsciiKey) - 128, 127);
}

}  // namespace
}  // namespace console
