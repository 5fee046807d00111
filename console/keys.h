#pragma once
// Key strings: what one poll of the keyboard yields. Empty when no key waits, one character
// for an ordinary key, or a zero character and the PC scan code for a function or cursor key.

#include <string>

namespace console {

using KeyString = std::string;

inline constexpr char kEsc = 27;
inline constexpr char kEnter = 13;
inline constexpr char kTab = 9;
inline constexpr char kBackspace = 8;

inline KeyString scanKey(unsigned char scanCode) { return KeyString{'\0', static_cast<char>(scanCode)}; }

// PC scan codes of the function and cursor keys.
namespace scan {
inline constexpr unsigned char kShiftTab = 15;
inline constexpr unsigned char kF1 = 59;  // F1 to F10 are 59 to 68
inline constexpr unsigned char kF11 = 133;
inline constexpr unsigned char kF12 = 134;
inline constexpr unsigned char kHome = 71;
inline constexpr unsigned char kUp = 72;
inline constexpr unsigned char kPageUp = 73;
inline constexpr unsigned char kLeft = 75;
inline constexpr unsigned char kRight = 77;
inline constexpr unsigned char kEnd = 79;
inline constexpr unsigned char kDown = 80;
inline constexpr unsigned char kPageDown = 81;
inline constexpr unsigned char kInsert = 82;
inline constexpr unsigned char kDelete = 83;
}  // namespace scan

// Upper-cases a to z only, never by the locale; two-character keys stay as they are.
inline KeyString upperKey(KeyString key) {
  for (char& ch : key) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return key;
}

}  // namespace console
