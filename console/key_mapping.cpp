#include "console/key_mapping.h"

#include <array>
#include <utility>

namespace console {
namespace {

constexpr unsigned char kCtrlAtScan = 3;  // the PC's key string for Ctrl-@ (NUL)

struct KeyRow {
  TermKey key;
  unsigned char scanCode;
};

constexpr std::array<KeyRow, 23> kScanCodes{{
    {TermKey::ShiftTab, scan::kShiftTab},
    {TermKey::F1, scan::kF1},
    {TermKey::F2, scan::kF1 + 1},
    {TermKey::F3, scan::kF1 + 2},
    {TermKey::F4, scan::kF1 + 3},
    {TermKey::F5, scan::kF1 + 4},
    {TermKey::F6, scan::kF1 + 5},
    {TermKey::F7, scan::kF1 + 6},
    {TermKey::F8, scan::kF1 + 7},
    {TermKey::F9, scan::kF1 + 8},
    {TermKey::F10, scan::kF1 + 9},
    {TermKey::F11, scan::kF11},
    {TermKey::F12, scan::kF12},
    {TermKey::Home, scan::kHome},
    {TermKey::Up, scan::kUp},
    {TermKey::PageUp, scan::kPageUp},
    {TermKey::Left, scan::kLeft},
    {TermKey::Right, scan::kRight},
    {TermKey::End, scan::kEnd},
    {TermKey::Down, scan::kDown},
    {TermKey::PageDown, scan::kPageDown},
    {TermKey::Insert, scan::kInsert},
    {TermKey::Delete, scan::kDelete},
}};

bool isContinuation(unsigned char byte) { return byte >= 0x80 && byte <= 0xBF; }

constexpr int kDefaultEscDelayMs = 25;
constexpr long kLongestEscDelayMs = 10000;

}  // namespace

int escDelayMs(const char* setting) {
  if (setting == nullptr || *setting < '0' || *setting > '9') return kDefaultEscDelayMs;
  long value = 0;
  for (const char* p = setting; *p != '\0'; ++p) {
    if (*p < '0' || *p > '9') return kDefaultEscDelayMs;
    value = value * 10 + (*p - '0');
    if (value > kLongestEscDelayMs) return kDefaultEscDelayMs;
  }
  return static_cast<int>(value);
}

std::optional<KeyString> mapTermKey(TermKey key) {
  if (key == TermKey::Enter) return KeyString(1, kEnter);
  if (key == TermKey::Backspace) return KeyString(1, kBackspace);
  for (const KeyRow& row : kScanCodes) {
    if (row.key == key) return scanKey(row.scanCode);
  }
  return std::nullopt;  // resize, mouse, focus and keys the PC did not have
}

void KeyDecoder::ground(unsigned char byte) {
  if (byte == 13 || byte == 10) {
    emit(KeyString(1, kEnter));
  } else if (byte == 8 || byte == 127) {
    emit(KeyString(1, kBackspace));
  } else if (byte == 27) {
    state_ = State::Escape;
  } else if (byte == 0) {
    emit(scanKey(kCtrlAtScan));
  } else if (byte < 0x80) {
    emit(KeyString(1, static_cast<char>(byte)));
  } else if (byte >= 0xC2 && byte <= 0xF4) {
    state_ = State::Utf8;
    remaining_ = byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
    dropUtf8_ = false;
  } else {
    emit(KeyString(1, kNonAsciiKey));  // a stray continuation byte or a legacy 8-bit character
  }
}

void KeyDecoder::escape(unsigned char byte) {
  state_ = State::Ground;
  switch (byte) {
    case '[':
      startCsi(false);
      return;
    case 'O':
      state_ = State::Ss3;
      dropSequence_ = false;
      return;
    case ']':
    case 'P':
    case 'X':
    case '^':
    case '_':
      state_ = State::Text;  // a control string, ended by BEL or ESC backslash
      return;
    case 27:
      state_ = State::EscapeEscape;
      return;
    default:
      if (byte >= 0x20 && byte <= 0x2F) {
        state_ = State::EscapeIntermediate;  // ESC ( q, ESC # 8, ESC SP F ...: dropped whole
        return;
      }
      if (byte >= 0xC2 && byte <= 0xF4) {
        ground(byte);
        dropUtf8_ = true;  // Alt with a non-ASCII character
      }
      return;  // Alt with a key: no PC key string, dropped with its Esc
  }
}

void KeyDecoder::escapeEscape(unsigned char byte) {
  if (byte == '[') {
    startCsi(true);
  } else if (byte == 'O') {
    state_ = State::Ss3;
    dropSequence_ = true;
  } else {
    emit(KeyString(1, kEsc));  // the first Esc stands alone; the second begins anew
    escape(byte);
  }
}

void KeyDecoder::startCsi(bool withAlt) {
  state_ = State::Csi;
  csiEmpty_ = true;
  csiParameters_.clear();
  dropSequence_ = withAlt;
}

void KeyDecoder::csi(unsigned char byte) {
  if (byte >= 0x20 && byte <= 0x3F) {
    csiEmpty_ = false;
    // Intermediates (0x20-0x2F) or a long list mark a sequence no key sends alone.
    csiParameters_ += csiParameters_.size() < 4 && byte >= 0x30 ? static_cast<char>(byte) : '?';
  } else if (byte >= 0x40 && byte <= 0x7E) {
    csiFinal(byte);
  } else if (byte == 27) {
    state_ = State::Escape;
  } else if (byte >= 0x80) {
    state_ = State::Ground;
    ground(byte);
  }
  // other control bytes inside a sequence are swallowed with it
}

void KeyDecoder::csiFinal(unsigned char byte) {
  state_ = State::Ground;
  if (byte == 'M' && csiEmpty_) {
    // ESC [ M without parameters is an old-style mouse report: three raw bytes follow.
    state_ = State::X10Mouse;
    remaining_ = 3;
  } else if (byte == '[' && csiEmpty_) {
    state_ = State::EscapeIntermediate;  // the Linux console's ESC [ [ A-E: one more byte
  } else if (auto key = csiKey(csiParameters_, byte); key && !dropSequence_) {
    emit(std::move(*key));
  }
}

void KeyDecoder::ss3(unsigned char byte) {
  state_ = State::Ground;
  if (byte == 27) {
    state_ = State::Escape;
  } else if (byte < 0x20 || byte > 0x7E) {
    ground(byte);
  } else if (auto key = ss3Key(byte); key && !dropSequence_) {
    emit(std::move(*key));
  }
}

void KeyDecoder::feedByte(unsigned char byte) {
  switch (state_) {
    case State::Ground:
      ground(byte);
      return;
    case State::Escape:
      escape(byte);
      return;
    case State::EscapeEscape:
      escapeEscape(byte);
      return;
    case State::Csi:
      csi(byte);
      return;
    case State::EscapeIntermediate:
      if (byte >= 0x30 && byte <= 0x7E) {
        state_ = State::Ground;
      } else if (byte == 27) {
        state_ = State::Escape;
      } else if (byte >= 0x80) {
        state_ = State::Ground;
        ground(byte);
      }
      return;  // more intermediate bytes, or control bytes swallowed with the sequence
    case State::Ss3:
      ss3(byte);
      return;
    case State::Text:
      if (byte == 7) state_ = State::Ground;
      if (byte == 27) state_ = State::TextEscape;
      return;
    case State::TextEscape:
      if (byte == '\\') {
        state_ = State::Ground;
      } else {
        escape(byte);
      }
      return;
    case State::X10Mouse:
      if (--remaining_ == 0) state_ = State::Ground;
      return;
    case State::Utf8:
      if (!isContinuation(byte)) {
        abandonPartial();
        ground(byte);
      } else if (--remaining_ == 0) {
        state_ = State::Ground;
        if (!dropUtf8_) emit(KeyString(1, kNonAsciiKey));
      }
      return;
  }
}

void KeyDecoder::abandonPartial() {
  if (state_ == State::EscapeEscape) emit(KeyString(1, kEsc));
  if (state_ == State::Escape || state_ == State::EscapeEscape) emit(KeyString(1, kEsc));
  if (state_ == State::Utf8 && !dropUtf8_) emit(KeyString(1, kNonAsciiKey));
  state_ = State::Ground;
}

bool KeyDecoder::startsWithAlt() {
  if (state_ == State::Escape || state_ == State::EscapeEscape) {
    state_ = State::Ground;
    return true;
  }
  abandonPartial();
  return false;
}

void KeyDecoder::feedKey(TermKey key) {
  if (key == TermKey::Mouse || key == TermKey::MouseSgr) {
    startsWithAlt();  // an Esc right before a report goes with it
    if (key == TermKey::Mouse) {
      state_ = State::X10Mouse;
      remaining_ = 3;
    } else {
      startCsi(true);  // the parameters and the final byte are dropped with the report
      csiEmpty_ = false;
    }
    return;
  }
  if (startsWithAlt()) return;
  if (auto mapped = mapTermKey(key)) emit(std::move(*mapped));
}

void KeyDecoder::feedKeypad(std::string_view terminfoName) {
  if (startsWithAlt()) return;
  if (auto twin = keypadTwin(terminfoName)) emit(std::move(*twin));
}

void KeyDecoder::idle() { abandonPartial(); }

std::optional<KeyString> KeyDecoder::nextKey() {
  if (keys_.empty()) return std::nullopt;
  KeyString key = std::move(keys_.front());
  keys_.pop_front();
  return key;
}

}  // namespace console
