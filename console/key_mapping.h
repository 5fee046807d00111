#pragma once
// Turns what a terminal delivers into the programs' key strings. The terminal front end
// passes two kinds of input: raw bytes (0-255) and the keys that curses recognised, named by
// TermKey so that this stays free of curses and can be tested by table.
//
// Rules: CR, LF and Enter are 13; BS, DEL and Backspace are 8; a lone Esc is 27; function
// and cursor keys are a zero character and the PC scan code; escape sequences that curses did
// not know are dropped whole (never read as Esc and letters); resize, mouse and focus are
// never keys; a mouse report is dropped with every byte of it, in the old form (ESC [ M and
// three raw bytes) and in the SGR form (ESC [ < parameters M or m). A key that comes right
// behind an Esc, within the Esc delay, was sent with Alt (ESC ESC [ A is Alt and Up): dropped
// with its Esc. The Linux console's F1-F5 (ESC [ [ A to E) under another description are
// dropped whole too. The numeric keypad's keys are their main-keyboard twins (Enter, 0-9, the point,
// + - * / and so on), whether curses named them or they came as raw ESC O sequences
// (application keypad mode) that the terminal description does not name; in numeric mode the
// keypad sends the plain characters anyway. The cursor, editing and function keys are also
// read in their common unmodified forms when the description names others (key_sequences.h).
// A non-ASCII character (a UTF-8 sequence, or a stray byte of 128 or more) is one key,
// kNonAsciiKey: byte 255, which has no Morse row (folded to 7 bits it is DEL).

#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "console/key_sequences.h"
#include "console/keys.h"

namespace console {

inline constexpr char kNonAsciiKey = static_cast<char>(255);

enum class TermKey {
  Enter,
  Backspace,
  ShiftTab,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  Home,
  Up,
  PageUp,
  Left,
  Right,
  End,
  Down,
  PageDown,
  Insert,
  Delete,
  Resize,
  Mouse,     // curses read the start of a mouse report: three raw bytes follow (ESC [ M)
  MouseSgr,  // the same for the SGR form (ESC [ <): parameters and M or m follow
  Focus,
  Other,  // a key curses knows that has no PC counterpart
};

// The Esc delay in milliseconds: the user's ESCDELAY when it is a whole number of them (at
// most ten seconds), as curses programs take it; 25 when it is unset or unusable.
int escDelayMs(const char* setting);

// The key string of a key curses recognised; nothing for events and keys without one.
std::optional<KeyString> mapTermKey(TermKey key);

// Groups bytes into keys. Feed everything as it comes and take the finished keys with
// nextKey(). When the terminal has nothing more to give right now (after curses' Esc
// delay), call idle(): a waiting Esc becomes a key then, and a half-received escape
// sequence is dropped.
class KeyDecoder {
 public:
  void feedByte(unsigned char byte);
  void feedKey(TermKey key);
  // A keypad key that curses recognised, by its terminfo name (nothing for other names).
  void feedKeypad(std::string_view terminfoName);
  void idle();
  std::optional<KeyString> nextKey();
  // True while the bytes of an unfinished sequence wait; the terminal then gives the rest
  // a moment to arrive before calling idle().
  bool midSequence() const {
    return state_ != State::Ground && state_ != State::Escape && state_ != State::EscapeEscape;
  }

 private:
  enum class State {
    Ground,
    Escape,
    EscapeEscape,  // two Escs: Esc pressed twice, or Alt with Esc or with a key's sequence
    EscapeIntermediate,
    Csi,
    Ss3,
    Text,
    TextEscape,
    X10Mouse,
    Utf8
  };
  void ground(unsigned char byte);
  void ss3(unsigned char byte);
  void csiFinal(unsigned char byte);
  void escape(unsigned char byte);
  void csi(unsigned char byte);
  void startCsi(bool withAlt);
  void escapeEscape(unsigned char byte);
  // A key or a mouse report that curses recognised: after an Esc it came with Alt.
  bool startsWithAlt();
  void abandonPartial();
  void emit(KeyString key) { keys_.push_back(std::move(key)); }

  State state_ = State::Ground;
  int remaining_ = 0;          // bytes still to come of a UTF-8 character or a mouse report
  bool csiEmpty_ = true;       // no parameter or intermediate byte yet
  std::string csiParameters_;  // up to a few bytes: enough for the keys decoded below
  bool dropUtf8_ = false;      // the character came with Alt (after an Esc): not a key
  bool dropSequence_ = false;  // the sequence came with Alt (after two Escs): not a key
  std::deque<KeyString> keys_;
};

}  // namespace console
