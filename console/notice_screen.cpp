/*
 * Draws a fixed licence text between a title and the caller's own lines, then holds the screen
 * until a key arrives. The caller's lines are drawn after the licence, so they win where both use
 * a cell.
 */
#include "console/notice_screen.h"

namespace console {

namespace {
const ScreenText kLicence[] = {
    {3, 9, "Copyright (c) 2026 the ditdah developers."},
    {4, 9, "This is free software."},
    {6, 9, "You may use, copy, change and give away this program, alone or"},
    {7, 9, "with other software, on the terms of the MIT licence in the"},
    {8, 9, "file LICENSE that comes with it. It comes with no warranty of"},
    {9, 9, "any kind."},
    {11, 9, "Its source code is part of every copy of ditdah: build it,"},
    {12, 9, "read it and change it as you like. README.md in the source"},
};
}  // namespace

void showNotice(Machine& machine, const std::string& title, std::span<const ScreenText> lines,
                const std::string& releaseDate) {
  machine.clearWindow();
  machine.printAt(2, 9, title, Ending::NewLine);
  printTexts(machine, kLicence);
  printTexts(machine, lines);
  // Shares row 4 with "This is free software.", which ends at column 30.
  machine.printAt(4, 38, "Release date: " + releaseDate, Ending::NewLine);
  machine.printAt(24, 26, "Press any key to continue. ");
  machine.setCursorVisible(true);
  // Waiting also draws the notice; the key itself is dropped.
  machine.waitKey();
}

}  // namespace console
