#include "console/key_sequences.h"

#include <array>

namespace console {
namespace {

struct NamedTwin {
  std::string_view name;
  char twin;
};

// The keypad in terminfo's names: a1 to c3 are its corners and middle (7 9 5 1 3 on a PC
// keypad), the others are ncurses' extended names.
constexpr std::array<NamedTwin, 19> kKeypadNames{{
    {"ka1", '7'},   {"ka2", '8'},   {"ka3", '9'},   {"kb1", '4'},     {"kb2", '5'},
    {"kb3", '6'},   {"kc1", '1'},   {"kc2", '2'},   {"kc3", '3'},     {"kp5", '5'},
    {"kpZRO", '0'}, {"kpDOT", '.'}, {"kpCMA", ','}, {"kpADD", '+'},   {"kpSUB", '-'},
    {"kpMUL", '*'}, {"kpDIV", '/'}, {"kpEQL", '='}, {"kent", kEnter},
}};

}  // namespace

std::optional<KeyString> keypadTwin(std::string_view terminfoName) {
  for (const NamedTwin& row : kKeypadNames) {
    if (row.name == terminfoName) return KeyString(1, row.twin);
  }
  return std::nullopt;
}

// What the last byte of ESC O <byte> means: the keypad in application mode, then the cursor
// and PF keys that some terminals send this way while their description names the CSI form.
std::optional<KeyString> ss3Key(unsigned char final) {
  if (final >= 'p' && final <= 'y') return KeyString(1, static_cast<char>('0' + (final - 'p')));
  switch (final) {
    case 'M':
      return KeyString(1, kEnter);
    case 'j':
      return KeyString(1, '*');
    case 'k':
      return KeyString(1, '+');
    case 'l':
      return KeyString(1, ',');
    case 'm':
      return KeyString(1, '-');
    case 'n':
      return KeyString(1, '.');
    case 'o':
      return KeyString(1, '/');
    case 'X':
      return KeyString(1, '=');
    case 'E':
      return KeyString(1, '5');
    case 'I':
      return KeyString(1, kTab);
    case 'A':
      return scanKey(scan::kUp);
    case 'B':
      return scanKey(scan::kDown);
    case 'C':
      return scanKey(scan::kRight);
    case 'D':
      return scanKey(scan::kLeft);
    case 'H':
      return scanKey(scan::kHome);
    case 'F':
      return scanKey(scan::kEnd);
    case 'P':
      return scanKey(scan::kF1);
    case 'Q':
      return scanKey(scan::kF1 + 1);
    case 'R':
      return scanKey(scan::kF1 + 2);
    case 'S':
      return scanKey(scan::kF1 + 3);
    default:
      return std::nullopt;
  }
}

// The cursor, editing and function keys as VT220, xterm and rxvt send them, without
// modifiers: ESC [ <letter>, or ESC [ <number> ~.
std::optional<KeyString> csiKey(std::string_view parameters, unsigned char final) {
  if (parameters.empty()) {
    switch (final) {
      case 'A':
        return scanKey(scan::kUp);
      case 'B':
        return scanKey(scan::kDown);
      case 'C':
        return scanKey(scan::kRight);
      case 'D':
        return scanKey(scan::kLeft);
      case 'H':
        return scanKey(scan::kHome);
      case 'F':
        return scanKey(scan::kEnd);
      case 'G':
        return KeyString(1, '5');  // the keypad's middle key on the Linux console
      case 'Z':
        return scanKey(scan::kShiftTab);
      default:
        return std::nullopt;
    }
  }
  if (final != '~') return std::nullopt;
  struct Row {
    std::string_view number;
    unsigned char scanCode;
  };
  static constexpr Row kTilde[] = {
      {"1", scan::kHome},    {"2", scan::kInsert},   {"3", scan::kDelete},  {"4", scan::kEnd},
      {"5", scan::kPageUp},  {"6", scan::kPageDown}, {"7", scan::kHome},    {"8", scan::kEnd},
      {"11", scan::kF1},     {"12", scan::kF1 + 1},  {"13", scan::kF1 + 2}, {"14", scan::kF1 + 3},
      {"15", scan::kF1 + 4}, {"17", scan::kF1 + 5},  {"18", scan::kF1 + 6}, {"19", scan::kF1 + 7},
      {"20", scan::kF1 + 8}, {"21", scan::kF1 + 9},  {"23", scan::kF11},    {"24", scan::kF12},
  };
  for (const Row& row : kTilde) {
    if (row.number == parameters) return scanKey(row.scanCode);
  }
  return std::nullopt;
}

}  // namespace console
