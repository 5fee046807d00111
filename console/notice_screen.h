#pragma once
// The distribution notice both programs show first: a title on row 2, the licence on rows 3
// to 12 from column 9 with "Release date: " on row 4 from column 38, the program's own lines
// (from row 13, where the licence's last sentence runs on), and a wait for any key.

#include <span>
#include <string>

#include "console/screen_text.h"

namespace console {

void showNotice(Machine& machine, const std::string& title, std::span<const ScreenText> lines,
                const std::string& releaseDate);

}  // namespace console
