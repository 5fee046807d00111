#pragma once
// What the terminal shows for each byte of a cell. Text (32-126) shows as itself; every
// other byte shows as a harmless visible stand-in, the picture the PC's screen font drew
// for it, so that nothing from a file name or a file's contents can reach the terminal as
// a control character or an escape sequence. Bytes 0 and 255 were blank on the PC and stay
// blank here.
//
// Names the user gave (file names, options, the environment) are shown as the characters
// they are wherever that is safe, on the screen and in the lines the programs print.

#include <string>
#include <string_view>
#include <vector>

namespace console {

// The Unicode character to draw for a byte, for a terminal that takes UTF-8.
char32_t cellGlyph(unsigned char byte);

// The stand-in for a terminal that takes ASCII only: text as itself, a point otherwise.
char asciiCellGlyph(unsigned char byte);

// A name as a message may print it: UTF-8 characters as they are; control characters
// (C0, DEL and C1), direction overrides and bytes that are not UTF-8 become "?", so no
// escape sequence reaches the terminal.
std::string printableName(std::string_view name);

// One screen cell of a name: the byte the cell holds (a PC character where one matches, else
// "?") and, for a character the PC had no picture of, the character to draw (0: the byte's
// own picture).
struct NameCell {
  unsigned char byte = ' ';
  char32_t glyph = 0;
};

// What a terminal that takes ASCII only draws for a name's cell: as asciiCellGlyph draws the
// byte, a point for a character it cannot show, and "?" where U+FFFD stands.
char asciiNameGlyph(const NameCell& cell);

// A name as the screen shows it, one cell a character: a UTF-8 character that takes one
// column as itself; one that takes none or two as U+FFFD; any other byte as its PC picture,
// but 255, the PC's blank, as U+FFFD, so that no byte of a name goes unseen.
std::vector<NameCell> nameCells(std::string_view name);

}  // namespace console
