#include "console/row_texts.h"
#include "generator/generator_program.h"

namespace generator {

namespace {
// The distribution notice: rows 3 to 21 from column 9; row 4 ends with the release date.
constexpr console::RowText kNotice[] = {
    {3, "Copyright (c) 2026 the ditdah developers."},
    {4, "This is free software."},
    {6, "You may use, copy, change and give away this program, alone or"},
    {7, "with other software, on the terms of the MIT licence in the"},
    {8, "file LICENSE that comes with it. It comes with no warranty of"},
    {9, "any kind."},
    {11, "Its source code is part of every copy of ditdah: build it,"},
    {12, "read it and change it as you like. README.md in the source"},
    {13, "tree tells how to build and run it and what it needs."},
    {15, "The files it writes are plain text: practice them with DITDAH1,"},
    {16, "whose input file is QSO-1.TXT unless you choose another."},
    {18, "Good listening, and 73."},
};
}  // namespace

void GeneratorProgram::GENNOTICE() {
  using console::Ending;
  machine_.clearWindow();
  machine_.moveCursor(2, 9);
  machine_.print(programName + ": a QSO file generation utility, version " + programVersion, Ending::NewLine);
  console::printRows(machine_, 9, kNotice);
  machine_.moveCursor(4, 38);
  machine_.print("Release date: " + releaseDate, Ending::NewLine);
  machine_.moveCursor(24, 26);
  machine_.print("Press any key to continue. ");
  machine_.setCursorVisible(true);
  machine_.waitKey();
}

}  // namespace generator
