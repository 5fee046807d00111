#include "console/notice_screen.h"

#include "practice/practice_program.h"

namespace practice {

namespace {
// ditdah1's own lines below the licence: to row 16 from column 9, at most 64 characters a line.
const console::ScreenText kNotice[] = {
    {13, 9, "tree tells how to build and run it, how to print, and what the"},
    {14, 9, "program needs."},
    {16, 9, "Good listening, and 73."},
};
}  // namespace

void PracticeProgram::NOTICE() {
  console::showNotice(
      machine_, setup_.programName + ": a Morse code practice utility, version " + setup_.programVersion,
      kNotice, setup_.releaseDate);
}

}  // namespace practice
