#pragma once
// What the terminal shows for each byte of a cell. Text (32-126) shows as itself; every
// other byte shows as a harmless visible stand-in, the picture the PC's screen font drew
// for it, so that nothing from a file name or a file's contents can reach the terminal as
// a control character or an escape sequence. Bytes 0 and 255 were blank on the PC and stay
// blank here.

namespace console {

// The Unicode character to draw for a byte, for a terminal that takes UTF-8.
char32_t cellGlyph(unsigned char byte);

// The stand-in for a terminal that takes ASCII only: text as itself, a point otherwise.
char asciiCellGlyph(unsigned char byte);

}  // namespace console
