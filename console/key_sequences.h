#pragma once
// Key sequences that terminals send whether or not their terminfo description names them:
// the numeric keypad (by terminfo name, or as ESC O <letter> in application mode) and the
// cursor, editing and function keys in their common unmodified forms. Each gives the key
// string of its PC key, or nothing for a sequence that means no key here.

#include <optional>
#include <string_view>

#include "console/keys.h"

namespace console {

// The main-keyboard twin of a keypad key, by its terminfo name (ka1, kb2, kpADD, kent ...).
std::optional<KeyString> keypadTwin(std::string_view terminfoName);
// ESC O <final>.
std::optional<KeyString> ss3Key(unsigned char final);
// ESC [ <parameters> <final>; intermediates and modifiers mean no key.
std::optional<KeyString> csiKey(std::string_view parameters, unsigned char final);

}  // namespace console
