/*
 * Translates between PC bytes, Unicode characters and plain ASCII for display. Single bytes are
 * looked up in two tables by cellGlyph or reduced by asciiCellGlyph. Names are walked from left to
 * right by printableName and nameCells, which share decodeAt for the UTF-8 sequences and
 * controlling for the characters that must not reach the terminal. The cells nameCells makes hold
 * a PC byte and, where that byte is not enough, a character to draw, which asciiNameGlyph reduces
 * for a terminal limited to ASCII.
 */
#include "console/glyphs.h"

#include <locale.h>
#include <wchar.h>

#include <array>
#include <optional>

namespace console {
namespace {

// The PC screen font's pictures of the control bytes 0-31.
constexpr std::array<char32_t, 32> kControlPictures{
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

// Bytes 128-255 in the PC's code page 437.
constexpr std::array<char32_t, 128> kUpperHalf{
    U'\u00C7', U'\u00FC', U'\u00E9', U'\u00E2', U'\u00E4', U'\u00E0', U'\u00E5', U'\u00E7', U'\u00EA',
    U'\u00EB', U'\u00E8', U'\u00EF', U'\u00EE', U'\u00EC', U'\u00C4', U'\u00C5', U'\u00C9', U'\u00E6',
    U'\u00C6', U'\u00F4', U'\u00F6', U'\u00F2', U'\u00FB', U'\u00F9', U'\u00FF', U'\u00D6', U'\u00DC',
    U'\u00A2', U'\u00A3', U'\u00A5', U'\u20A7', U'\u0192', U'\u00E1', U'\u00ED', U'\u00F3', U'\u00FA',
    U'\u00F1', U'\u00D1', U'\u00AA', U'\u00BA', U'\u00BF', U'\u2310', U'\u00AC', U'\u00BD', U'\u00BC',
    U'\u00A1', U'\u00AB', U'\u00BB', U'\u2591', U'\u2592', U'\u2593', U'\u2502', U'\u2524', U'\u2561',
    U'\u2562', U'\u2556', U'\u2555', U'\u2563', U'\u2551', U'\u2557', U'\u255D', U'\u255C', U'\u255B',
    U'\u2510', U'\u2514', U'\u2534', U'\u252C', U'\u251C', U'\u2500', U'\u253C', U'\u255E', U'\u255F',
    U'\u255A', U'\u2554', U'\u2569', U'\u2566', U'\u2560', U'\u2550', U'\u256C', U'\u2567', U'\u2568',
    U'\u2564', U'\u2565', U'\u2559', U'\u2558', U'\u2552', U'\u2553', U'\u256B', U'\u256A', U'\u2518',
    U'\u250C', U'\u2588', U'\u2584', U'\u258C', U'\u2590', U'\u2580', U'\u03B1', U'\u00DF', U'\u0393',
    U'\u03C0', U'\u03A3', U'\u03C3', U'\u00B5', U'\u03C4', U'\u03A6', U'\u0398', U'\u03A9', U'\u03B4',
    U'\u221E', U'\u03C6', U'\u03B5', U'\u2229', U'\u2261', U'\u00B1', U'\u2265', U'\u2264', U'\u2320',
    U'\u2321', U'\u00F7', U'\u2248', U'\u00B0', U'\u2219', U'\u00B7', U'\u221A', U'\u207F', U'\u00B2',
    U'\u25A0', U' ',
};

constexpr char32_t kDeletePicture = U'\u2302';
constexpr char32_t kReplacement = U'\uFFFD';

// The character a well-formed UTF-8 sequence at `text[at]` encodes, and its length; nothing
// for a byte that starts none (overlong forms and surrogates included).
struct Decoded {
  char32_t character;
  std::size_t length;
};
// The caller must pass an `at` inside the text, since the first byte is read unchecked. The lead
// byte gives the length and the top bits; each continuation byte then adds six more.
std::optional<Decoded> decodeAt(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
  const unsigned char first = byte(0);
  std::size_t length = 0;
  char32_t character = 0;
  char32_t lowest = 0;
  // C0 and C1 could only start overlong forms, and F5 and above would pass U+10FFFF, so these
  // ranges leave them out.
  if (first >= 0xC2 && first <= 0xDF) {
    length = 2, character = first & 0x1Fu, lowest = 0x80;
  } else if (first >= 0xE0 && first <= 0xEF) {
    length = 3, character = first & 0x0Fu, lowest = 0x800;
  } else if (first >= 0xF0 && first <= 0xF4) {
    length = 4, character = first & 0x07u, lowest = 0x10000;
  } else {
    return std::nullopt;
  }
  // Checked before the loop, so a sequence cut off by the end of the text is refused and not read
  // past it.
  if (at + length > text.size()) return std::nullopt;
  for (std::size_t i = 1; i < length; ++i) {
    if ((byte(i) & 0xC0u) != 0x80u) return std::nullopt;
    character = (character << 6) | (byte(i) & 0x3Fu);
  }
  // `lowest` is the smallest character that needs this length: E0 80 AF decodes to 0x2F, below
  // 0x800, and is refused as an overlong "/".
  if (character < lowest || character > 0x10FFFF || (character >= 0xD800 && character <= 0xDFFF)) {
    return std::nullopt;
  }
  return Decoded{character, length};
}

// Characters that steer the terminal or the text's direction rather than show.
bool controlling(char32_t character) {
  return character < 0x20 || (character >= 0x7F && character <= 0x9F) ||
         (character >= 0x202A && character <= 0x202E) || (character >= 0x2066 && character <= 0x2069);
}

// Whether a character takes exactly one column, as the C library's UTF-8 tables say;
// without them, only the letters and signs below the combining marks are taken as such.
bool oneColumn(char32_t character) {
  // Made once, on the first call, and kept for the life of the process.
  static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
  if (utf8 == static_cast<locale_t>(nullptr)) return character < 0x300;
  // wcwidth goes by the current locale, so the UTF-8 one is set for this thread only and the
  // former one is put back right after.
  const locale_t before = uselocale(utf8);
  const int width = wcwidth(static_cast<wchar_t>(character));
  uselocale(before);
  return width == 1;
}

// The PC character whose picture is `character`, if there is one.
std::optional<unsigned char> pcCharacterFor(char32_t character) {
  // The last entry, byte 255, is left out because its picture is a blank. U+00E9 is found at index
  // 2 and gives byte 130.
  for (std::size_t i = 0; i + 1 < kUpperHalf.size(); ++i) {
    if (kUpperHalf[i] == character) return static_cast<unsigned char>(128 + i);
  }
  return std::nullopt;
}

}  // namespace

char32_t cellGlyph(unsigned char byte) {
  if (byte < 32) return kControlPictures[byte];
  if (byte < 127) return byte;
  if (byte == 127) return kDeletePicture;
  return kUpperHalf[byte - 128u];
}

std::string printableName(std::string_view name) {
  std::string shown;
  shown.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    if (byte < 0x80) {
      shown += controlling(byte) ? '?' : static_cast<char>(byte);
      ++at;
    } else if (const auto decoded = decodeAt(name, at); decoded && !controlling(decoded->character)) {
      shown.append(name.substr(at, decoded->length));
      at += decoded->length;
    } else {
      shown += '?';
      // A well-formed but controlling character becomes one "?" as a whole, while a malformed
      // sequence moves on by one byte: E2 82 at the end of a name gives two.
      at += decoded ? decoded->length : 1;
    }
  }
  return shown;
}

std::vector<NameCell> nameCells(std::string_view name) {
  std::vector<NameCell> cells;
  cells.reserve(name.size());
  for (std::size_t at = 0; at < name.size();) {
    const auto byte = static_cast<unsigned char>(name[at]);
    // ASCII bytes, control bytes among them, skip decoding and so take the branch for single bytes
    // below, which keeps their PC picture.
    const auto decoded = byte >= 0x80 ? decodeAt(name, at) : std::nullopt;
    if (!decoded) {
      cells.push_back({byte, byte == 255 ? kReplacement : 0});
      ++at;
      continue;
    }
    const char32_t character = decoded->character;
    // wcwidth gives 0 for combining marks, 2 for wide characters and -1 for unprintable ones; each
    // of them would break the rule of one column a cell.
    if (controlling(character) || !oneColumn(character)) {
      cells.push_back({'?', kReplacement});
    } else if (const auto pc = pcCharacterFor(character)) {
      cells.push_back({*pc, 0});
    } else {
      // The byte is a placeholder here and the glyph holds the real character, as for U+0161,
      // which is not in the table.
      cells.push_back({'?', character});
    }
    at += decoded->length;
  }
  return cells;
}

char asciiNameGlyph(const NameCell& cell) {
  // A zero glyph means the byte speaks for itself, so a "?" typed in the name stays "?", while a
  // character with a PC byte above 127, such as 130, becomes a point.
  if (cell.glyph == 0) return asciiCellGlyph(cell.byte);
  return cell.glyph == kReplacement ? '?' : '.';
}

char asciiCellGlyph(unsigned char byte) {
  if (byte >= 32 && byte < 127) return static_cast<char>(byte);
  if (byte == 0 || byte == 255) return ' ';
  return '.';
}

}  // namespace console
