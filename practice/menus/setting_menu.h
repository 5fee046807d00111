#pragma once
// The settings menus run the machine's menu loop (console/menu_loop.h): a menu is its screen,
// rebuilt from the setup on every pass, and its key table; Enter and Esc leave.

#include <string>

#include "console/menu_loop.h"
#include "console/number_format.h"

namespace practice {

using console::MenuKey;
using console::MenuScreen;
using console::runMenu;

// The texts for a setup value: a number as print number writes it, a choice word as stored.
inline std::string shown(long long value) { return console::printedNumber(value); }

}  // namespace practice
