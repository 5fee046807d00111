/*
 * Shows the one-page help text and returns to the menu after a single key, whose value is ignored.
 * It changes no program state, but GENDEFAULTS must have run, because the heading and two of the
 * rows use names set there.
 */
#include "console/screen_text.h"
#include "generator/generator_program.h"

namespace generator {

void GeneratorProgram::GENHELP() {
  using console::Ending;
  // Built on each call because rows 12 and 17 splice in specialFileName. The spacing is set by
  // hand: with a ten-character name such as QSO-21.TXT both rows are 66 characters wide, like row
  // 7. The 20 in row 11 is plain text and does not follow qsoFileCount.
  const console::ScreenText lines[] = {
      {4, 8, "This program provides a means to generate new QSO practice files"},
      {5, 8, "in order to practice Morse code."},
      {7, 8, "Although this program was designed to be used with DITDAH1, it can"},
      {8, 8, "be used readily with any Morse code practice program which accepts"},
      {9, 8, "standard ASCII text files as input."},
      {11, 8, "This program is set up to generate 20 pseudo-random QSO text files."},
      {12, 8, "They are called  QSO-1.TXT  through  " + specialFileName + ".  Any files of the"},
      {13, 8, "same name under the working directory will be overwritten.  If you"},
      {14, 8, "wish to save any such files,  QUIT  the program without generating"},
      {15, 8, "the new files,  and  rename or  move that which you desire to save."},
      {17, 8, specialFileName + " is a special file.  It contains all the characters that"},
      {18, 8, "were put in any of the others.   It attempts  to simulate what you"},
      {19, 8, "might hear over the air as you scan across the band."},
      {21, 8, "Please  excuse  geographical impossibilities  and equipment rating"},
      {22, 8, "violations and any other chance peculiarities.           Thank you."},
  };
  machine_.clearWindow();
  machine_.printAt(2, 21, programName + ", version " + programVersion + " Help Information", Ending::NewLine);
  console::printTexts(machine_, lines);
  machine_.printAt(24, 27, "Press any key to continue.", Ending::NewLine);
  machine_.setCursorVisible(false);  // it would sit alone on the last row
  machine_.waitKey();
}

}  // namespace generator
