#include "console/notice_screen.h"

#include "generator/generator_program.h"

namespace generator {

namespace {
// ditdah2's own lines below the licence: to row 18 from column 9.
const console::ScreenText kNotice[] = {
    {13, 9, "tree tells how to build and run it and what it needs."},
    {15, 9, "The files it writes are plain text: practice them with DITDAH1,"},
    {16, 9, "whose input file is QSO-1.TXT unless you choose another."},
    {18, 9, "Good listening, and 73."},
};
}  // namespace

void GeneratorProgram::GENNOTICE() {
  console::showNotice(machine_, programName + ": a QSO file generation utility, version " + programVersion,
                      kNotice, releaseDate);
}

}  // namespace generator
