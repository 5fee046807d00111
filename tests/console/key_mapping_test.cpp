/*
 * Checks how terminal input becomes PC key strings by three routes: recognised keys through
 * mapTermKey, terminfo names through keypadTwin, and raw bytes through KeyDecoder. The decoder
 * keeps state between calls: feedByte and feedKey add input, idle says that nothing more is coming
 * for now, and nextKey hands out finished keys until it returns nothing. The order of these calls
 * decides the result, because an Esc is held back until idle or the next input shows whether it
 * stands alone or begins a sequence.
 */
#include "console/key_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// Feeds the bytes, lets the terminal fall idle, and returns every key that came out.
std::vector<KeyString> decode(const std::string& bytes) {
  KeyDecoder decoder;
  // Plain char may be signed, and a byte such as 0xC3 would then arrive as a negative number.
  for (char ch : bytes) decoder.feedByte(static_cast<unsigned char>(ch));
  // Without this call a lone Esc would stay pending, and a UTF-8 character cut off halfway would
  // not come out as a key.
  decoder.idle();
  std::vector<KeyString> keys;
  while (auto key = decoder.nextKey()) keys.push_back(*key);
  return keys;
}

// The count comes first in this constructor, so this makes a string of one character.
KeyString one(char ch) { return KeyString(1, ch); }
KeyString nonAscii() { return KeyString(1, kNonAsciiKey); }

TEST(KeyMapping, RecognisedKeysGiveTheirPcKeyStrings) {
  struct Case {
    TermKey key;
    KeyString expected;
  };
  const Case cases[] = {
      {TermKey::Enter, one(13)},        {TermKey::Backspace, one(8)},   {TermKey::ShiftTab, scanKey(15)},
      {TermKey::F1, scanKey(59)},       {TermKey::F5, scanKey(63)},     {TermKey::F10, scanKey(68)},
      {TermKey::F11, scanKey(133)},     {TermKey::F12, scanKey(134)},   {TermKey::Home, scanKey(71)},
      {TermKey::Up, scanKey(72)},       {TermKey::PageUp, scanKey(73)}, {TermKey::Left, scanKey(75)},
      {TermKey::Right, scanKey(77)},    {TermKey::End, scanKey(79)},    {TermKey::Down, scanKey(80)},
      {TermKey::PageDown, scanKey(81)}, {TermKey::Insert, scanKey(82)}, {TermKey::Delete, scanKey(83)},
  };
  for (const Case& c : cases) {
    auto mapped = mapTermKey(c.key);
    // ASSERT stops the test here, because dereferencing an empty optional on the next line would
    // be undefined.
    ASSERT_TRUE(mapped.has_value()) << static_cast<int>(c.key);
    EXPECT_EQ(*mapped, c.expected) << static_cast<int>(c.key);
    ASSERT_EQ(mapped->size(), c.expected.size());
  }
}

TEST(KeyMapping, EventsAndUnknownKeysAreNeverKeys) {
  for (TermKey key : {TermKey::Resize, TermKey::Mouse, TermKey::Focus, TermKey::Other}) {
    EXPECT_FALSE(mapTermKey(key).has_value()) << static_cast<int>(key);
    // The decoder is checked as well as the mapping, since an event fed to it must neither come
    // out at once nor stay queued until idle.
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
  // Many cases end in an ordinary letter. It must come out as a key of its own, which proves that
  // the sequence before it was consumed exactly, with nothing left over and nothing taken too
  // many. In "\x1b[12\x1b[A" the second Esc drops the unfinished first sequence and [A then gives
  // Up, scan code 72. In "\x1b\x1bqr" the first Esc becomes key 27, the second joins q as Alt and
  // vanishes, and r is typed normally. Some literals are split because a hex escape swallows
  // following hex digits: \x07e would be one escape.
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
      {"SS3 key with no meaning dropped", "\x1bOzd", {one('d')}},
      {"charset designation dropped whole", "\x1b(qa", {one('a')}},
      {"line attribute dropped whole", "\x1b#8b", {one('b')}},
      {"several intermediates dropped whole", "\x1b $ Fc", {one('c')}},
      {"Alt with a blank dropped with the next byte", "\x1b q", {}},
      {"control string up to BEL",
       "\x1b]11;rgb:0/0/0\x07"
       "e",
       {one('e')}},
      {"control string up to ST", "\x1bP1$r0m\x1b\\f", {one('f')}},
      {"Alt with a letter", "\x1bqg", {one('g')}},
      {"sequence cut short by a new Esc", "\x1b[12\x1b[A", {scanKey(72)}},
      {"CSI keys the description did not name",
       "\x1b[1~\x1b[4~\x1b[B\x1b[24~\x1b[Z",
       {scanKey(71), scanKey(79), scanKey(80), scanKey(134), scanKey(15)}},
      {"CSI keys with modifiers dropped", "\x1b[1;5A\x1b[3;2~\x1b[11111~k", {one('k')}},
      {"two-byte UTF-8 is one key", "\xc3\xa9", {nonAscii()}},
      {"four-byte UTF-8 is one key", "\xf0\x9f\x98\x80h", {nonAscii(), one('h')}},
      {"Alt with UTF-8 dropped", "\x1b\xc3\xa9i", {one('i')}},
      {"stray continuation byte", "\x80", {nonAscii()}},
      {"legacy 8-bit byte", "\xe9z", {nonAscii(), one('z')}},
      {"UTF-8 broken by ASCII", "\xe2\x82j", {nonAscii(), one('j')}},
      {"UTF-8 cut off at idle", "\xe2\x82", {nonAscii()}},
      {"half a sequence at idle", "\x1b[1;", {}},
      {"SGR mouse press and release", "\x1b[<0;10;10M\x1b[<0;10;10m", {}},
      {"SGR mouse wheel with a modifier", "\x1b[<80;200;50Mv", {one('v')}},
      {"old mouse report with coordinates past 95", "\x1b[M`\xff\xfew", {one('w')}},
      {"Linux console F1 to F5", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[Ex", {one('x')}},
      {"Alt with a cursor key", "\x1b\x1b[A\x1b\x1bOB\x1b\x1b[5~", {}},
      {"Esc three times", "\x1b\x1b\x1b", {one(27), one(27), one(27)}},
      {"Esc, then Alt with a letter", "\x1b\x1bqr", {one(27), one('r')}},
      {"Esc twice, then a key cut short", "\x1b\x1b[", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(decode(c.bytes), c.expected) << c.name;
  }
}

// What each common terminal description's keypad sends when curses does not decode it: in
// application mode (descriptions with smkx: xterm, tmux, screen) ESC O and a letter; in
// numeric mode (linux, vt220, or a terminal with Num Lock forcing it) the plain characters.
TEST(KeyDecoder, KeypadKeysAreTheirMainKeyboardTwins) {
  struct Case {
    const char* key;
    std::string application;
    char twin;
  };
  const Case cases[] = {
      {"Enter", "\x1bOM", 13}, {"0", "\x1bOp", '0'}, {"1", "\x1bOq", '1'},          {"2", "\x1bOr", '2'},
      {"3", "\x1bOs", '3'},    {"4", "\x1bOt", '4'}, {"5", "\x1bOu", '5'},          {"6", "\x1bOv", '6'},
      {"7", "\x1bOw", '7'},    {"8", "\x1bOx", '8'}, {"9", "\x1bOy", '9'},          {".", "\x1bOn", '.'},
      {"+", "\x1bOk", '+'},    {"-", "\x1bOm", '-'}, {"*", "\x1bOj", '*'},          {"/", "\x1bOo", '/'},
      {",", "\x1bOl", ','},    {"=", "\x1bOX", '='}, {"5 as begin", "\x1bOE", '5'},
  };
  for (const Case& c : cases) {
    // The added z must survive, so each application-mode sequence has to end at its own letter.
    EXPECT_EQ(decode(c.application + "z"), (std::vector<KeyString>{one(c.twin), one('z')})) << c.key;
    // In numeric mode the keypad sends the twin itself, and for Enter that is CR, the character
    // 13.
    const std::string numeric = c.twin == 13 ? "\r" : std::string(1, c.twin);
    EXPECT_EQ(decode(numeric), std::vector<KeyString>{one(c.twin)}) << c.key;
  }
  // Cursor and PF keys sent in the other cursor mode than the description names.
  EXPECT_EQ(
      decode("\x1bOA\x1bOD\x1bOH\x1bOF\x1bOP\x1bOS"),
      (std::vector<KeyString>{scanKey(72), scanKey(75), scanKey(71), scanKey(79), scanKey(59), scanKey(62)}));
}

TEST(KeyMapping, KeypadKeysNamedByTerminfoAreTheirTwins) {
  const std::pair<const char*, char> named[] = {
      {"ka1", '7'},   {"ka2", '8'},   {"ka3", '9'},   {"kb1", '4'},   {"kb2", '5'},   {"kb3", '6'},
      {"kc1", '1'},   {"kc2", '2'},   {"kc3", '3'},   {"kp5", '5'},   {"kpZRO", '0'}, {"kpDOT", '.'},
      {"kpADD", '+'}, {"kpSUB", '-'}, {"kpMUL", '*'}, {"kpDIV", '/'}, {"kpCMA", ','}, {"kent", 13},
  };
  for (const auto& [name, twin] : named) EXPECT_EQ(keypadTwin(name), one(twin)) << name;
  // Function and cursor key names, a name in another style and an empty name have no keypad twin,
  // and the lookup must say so instead of falling back to some key.
  for (const char* other : {"kf1", "kcuu1", "KEY_A1", ""}) EXPECT_FALSE(keypadTwin(other)) << other;
}

TEST(KeyDecoder, EscWaitsForIdleAndARecognisedKeyRightBehindItCameWithAlt) {
  KeyDecoder decoder;
  decoder.feedByte(27);
  EXPECT_FALSE(decoder.nextKey().has_value());  // could still begin a sequence
  EXPECT_FALSE(decoder.midSequence());          // but curses has already waited for it
  decoder.feedKey(TermKey::Up);                 // ESC ESC O A: Alt and Up, no key
  EXPECT_FALSE(decoder.nextKey().has_value());
  decoder.feedByte(27);
  decoder.idle();
  decoder.feedKey(TermKey::Up);  // an Esc on its own, then Up
  // The idle between the Esc and the Up separates them, so both come out, in the order they were
  // typed.
  EXPECT_EQ(decoder.nextKey(), one(27));
  EXPECT_EQ(decoder.nextKey(), scanKey(72));

  decoder.feedByte(27);
  decoder.feedByte('[');
  // With '[' the decoder is committed to a sequence, unlike after the bare Esc above, where
  // midSequence was still false.
  EXPECT_TRUE(decoder.midSequence());
  decoder.feedKey(TermKey::F1);  // the half sequence is dropped, not read as Esc and '['
  EXPECT_EQ(decoder.nextKey(), scanKey(59));
  EXPECT_FALSE(decoder.nextKey().has_value());
}

// curses names a mouse report by its first bytes (the description's kmous) and leaves the
// rest to us: every byte of it goes, and the key after it is a key again.
TEST(KeyDecoder, TheRestOfAMouseReportCursesStartedIsDropped) {
  struct Case {
    const char* name;
    bool afterEsc;
    TermKey start;
    std::string rest;
  };
  // The rest strings are what follows once the start has been recognised. The SGR form runs until
  // M or m, while the old form has exactly three raw bytes. In "a\x7f\x80" those bytes would
  // otherwise read as a letter, a Backspace and a non-ASCII key.
  const Case cases[] = {
      {"SGR press", false, TermKey::MouseSgr, "0;10;10M"},
      {"SGR release", false, TermKey::MouseSgr, "0;10;10m"},
      {"SGR wheel after an Esc", true, TermKey::MouseSgr, "65;1;1M"},
      {"old form", false, TermKey::Mouse, " !!"},
      {"old form, wheel down", false, TermKey::Mouse, "a\x7f\x80"},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder;
    // An Esc directly before the report counts as Alt and must disappear with it, so z is still
    // the first key out.
    if (c.afterEsc) decoder.feedByte(27);
    decoder.feedKey(c.start);
    // midSequence is how a caller learns that more bytes of the report belong to the decoder.
    EXPECT_TRUE(decoder.midSequence()) << c.name;
    for (char ch : c.rest + "z") decoder.feedByte(static_cast<unsigned char>(ch));
    decoder.idle();
    EXPECT_EQ(decoder.nextKey(), one('z')) << c.name;
    EXPECT_FALSE(decoder.nextKey().has_value()) << c.name;
  }
}

TEST(KeyMapping, EscDelayIsTheUsersWhenItIsAWholeNumberOfMilliseconds) {
  // Whole numbers from 0 to 10000 are accepted and everything else falls back to 25. So 10001 is
  // not clamped to 10000, "12ms" is not read as 12, the leading blank in " 40" is not skipped as
  // strtol would do, and the 20-digit number must not overflow into a valid value.
  const std::pair<const char*, int> cases[] = {
      {nullptr, 25}, {"", 25},   {"0", 0},     {"100", 100}, {"10000", 10000},
      {"10001", 25}, {"-5", 25}, {"12ms", 25}, {" 40", 25},  {"99999999999999999999", 25},
  };
  for (const auto& [setting, expected] : cases) {
    EXPECT_EQ(escDelayMs(setting), expected) << (setting != nullptr ? setting : "(unset)");
  }
}

TEST(KeyDecoder, NonAsciiKeyHasNoMorseRowWhenFoldedToSevenBits) {
  // The cast matters where char is signed. Read as unsigned the key is 255, and 255 - 128 = 127.
  EXPECT_EQ(static_cast<unsigned char>(kNonAsciiKey) - 128, 127);
}

}  // namespace
}  // namespace console
