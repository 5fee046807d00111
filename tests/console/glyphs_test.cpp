#include "console/glyphs.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace console {
namespace {

// Covers the codes below 32, DEL, and the range 0x80 to 0x9F, which terminals may also act on.
bool isControl(char32_t ch) { return ch < 0x20 || (ch >= 0x7F && ch <= 0x9F); }

TEST(Glyphs, TextShowsAsItself) {
  for (int byte = 32; byte <= 126; ++byte) {
    EXPECT_EQ(cellGlyph(static_cast<unsigned char>(byte)), static_cast<char32_t>(byte));
    EXPECT_EQ(asciiCellGlyph(static_cast<unsigned char>(byte)), static_cast<char>(byte));
  }
}

TEST(Glyphs, NoByteReachesTheTerminalAsAControl) {
  std::set<char32_t> pictures;
  // The counter is an int because an unsigned char would wrap from 255 to 0 and never end the
  // loop.
  for (int byte = 0; byte <= 255; ++byte) {
    const auto b = static_cast<unsigned char>(byte);
    EXPECT_FALSE(isControl(cellGlyph(b))) << byte;
    const auto ascii = static_cast<unsigned char>(asciiCellGlyph(b));
    EXPECT_TRUE(ascii >= 32 && ascii < 127) << byte;
    // Bytes 0, 32 and 255 show as blanks and would collide in the set, so 256 - 3 = 253 distinct
    // pictures remain.
    if (byte != 0 && byte != 255 && byte != 32) pictures.insert(cellGlyph(b));
  }
  EXPECT_EQ(pictures.size(), 253u) << "every visible byte has a picture of its own";
}

TEST(Glyphs, ThePcPictures) {
  struct Case {
    unsigned char byte;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {27, U'\u2190'},
      {31, U'\u25BC'},  {127, U'\u2302'}, {128, U'\u00C7'}, {155, U'\u00A2'}, {176, U'\u2591'},
      {196, U'\u2500'}, {219, U'\u2588'}, {224, U'\u03B1'}, {254, U'\u25A0'}, {255, U' '},
  };
  for (const Case& c : cases) EXPECT_EQ(cellGlyph(c.byte), c.glyph) << int{c.byte};
}

// What a message prints of a name: every character a terminal would obey comes out as "?".
TEST(Glyphs, PrintableNamesCarryNoControls) {
  struct Case {
    std::string name;
    std::string shown;
  };
  const Case cases[] = {
      {"plain.wav", "plain.wav"},
      {"utf8-\u00e9.txt", "utf8-\u00e9.txt"},  // UTF-8 stays itself
      {"\u65e5\u672c.txt", "\u65e5\u672c.txt"},
      {"--x\x1b]0;owned\x07", "--x?]0;owned?"},  // a window title
      {"\x1b[2J", "?[2J"},                       // a screen clear
      {std::string("a\0b", 3), "a?b"},
      {"del\x7f", "del?"},
      {"c1\xc2\x9b"
       "31m",
       "c1?31m"},  // CSI as a UTF-8 C1 control
      {"raw\x9b"
       "31m",
       "raw?31m"},                          // CSI as an 8-bit byte
      {"bad\xff\xc3", "bad??"},             // not UTF-8
      {"over\xc0\xaf", "over??"},           // an overlong slash
      {"rlo\u202egnp.exe", "rlo?gnp.exe"},  // a direction override
  };
  for (const Case& c : cases) EXPECT_EQ(printableName(c.name), c.shown) << c.shown;
}

// A terminal that takes ASCII only: no byte of a name goes unseen, and what stands for no
// character at all looks unlike a character it merely cannot show.
TEST(Glyphs, NameCellsOnAnAsciiTerminal) {
  std::string drawn;
  for (const NameCell& cell : nameCells("a\u00e9\u0142\u65e5\xff\x01.")) drawn += asciiNameGlyph(cell);
  EXPECT_EQ(drawn, "a..??..");
}

}  // namespace
}  // namespace console
