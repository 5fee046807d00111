#include "console/key_sequences.h"

#include <array>
#include <cstddef>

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

namespace {

// What the last byte of ESC O <byte> or ESC [ <byte> means: a character (plain) or a PC key
// (scan code).
struct FinalRow {
  unsigned char final;
  char plain;
  unsigned char scanCode;
};

// Both forms: the cursor keys, sent either way depending on the cursor key mode.
constexpr FinalRow kCursorFinals[] = {
    {'A', 0, scan::kUp},   {'B', 0, scan::kDown}, {'C', 0, scan::kRight},
    {'D', 0, scan::kLeft}, {'H', 0, scan::kHome}, {'F', 0, scan::kEnd},
};
// ESC O only: the keypad in application mode (p to y are 0 to 9, below), and the PF keys.
constexpr FinalRow kSs3Finals[] = {
    {'M', kEnter, 0},        {'j', '*', 0},           {'k', '+', 0},       {'l', ',', 0},
    {'m', '-', 0},           {'n', '.', 0},           {'o', '/', 0},       {'X', '=', 0},
    {'E', '5', 0},           {'I', kTab, 0},          {'P', 0, scan::kF1}, {'Q', 0, scan::kF1 + 1},
    {'R', 0, scan::kF1 + 2}, {'S', 0, scan::kF1 + 3},
};
// ESC [ only: the Linux console's keypad middle key, and Shift-Tab.
constexpr FinalRow kCsiFinals[] = {{'G', '5', 0}, {'Z', 0, scan::kShiftTab}};

template <size_t N>
std::optional<KeyString> lookUp(const FinalRow (&table)[N], unsigned char final) {
  for (const FinalRow& row : table) {
    if (row.final == final) return row.plain != 0 ? KeyString(1, row.plain) : scanKey(row.scanCode);
  }
  return std::nullopt;
}

}  // namespace

std::optional<KeyString> ss3Key(unsigned char final) {
  if (final >= 'p' && final <= 'y') return KeyString(1, static_cast<char>('0' + (final - 'p')));
  if (auto key = lookUp(kCursorFinals, final)) return key;
  return lookUp(kSs3Finals, final);
}

// The cursor, editing and function keys as VT220, xterm and rxvt send them, without
// modifiers: ESC [ <letter>, or ESC [ <number> ~.
std::optional<KeyString> csiKey(std::string_view parameters, unsigned char final) {
  if (parameters.empty()) {
    if (auto key = lookUp(kCursorFinals, final)) return key;
    return lookUp(kCsiFinals, final);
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
