#include "console/row_texts.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
// The distribution notice: rows 3 to 22 from column 9, at most 64 characters a line; row 4
// holds the release date from column 38 on.
constexpr console::RowText kNotice[] = {
    {3, "Copyright (c) 2026 the ditdah developers."},
    {4, "This is free software."},
    {6, "You may use, copy, change and give away this program, alone or"},
    {7, "with other software, on the terms of the MIT licence in the"},
    {8, "file LICENSE that comes with it. It comes with no warranty of"},
    {9, "any kind."},
    {11, "Its source code is part of every copy of ditdah: build it,"},
    {12, "read it and change it as you like. README.md in the source"},
    {13, "tree tells how to build and run it, how to print, and what the"},
    {14, "program needs."},
    {16, "Good listening, and 73."},
};
}  // namespace

void PracticeProgram::NOTICE() {
  using console::Ending;
  machine_.clearWindow();
  machine_.moveCursor(2, 9);
  machine_.print(setup.programName + ": a Morse code practice utility, version " + setup.programVersion,
                 Ending::NewLine);
  console::printRows(machine_, 9, kNotice);
  machine_.moveCursor(4, 38);
  machine_.print("Release date: " + setup.releaseDate, Ending::NewLine);
  machine_.moveCursor(24, 26);
  machine_.print("Press any key to continue. ");
  machine_.setCursorVisible(true);
  machine_.waitKey();
}

}  // namespace practice
