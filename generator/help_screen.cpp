#include "generator/generator_program.h"

namespace generator {

void GeneratorProgram::GENHELP() {
  using console::Ending;
  struct HelpLine {
    int row;
    std::string text;
  };
  const HelpLine lines[] = {
      {4, "This program provides a means to generate new QSO practice files"},
      {5, "in order to practice Morse code."},
      {7, "Although this program was designed to be used with DITDAH1, it can"},
      {8, "be used readily with any Morse code practice program which accepts"},
      {9, "standard ASCII text files as input."},
      {11, "This program is set up to generate 20 pseudo-random QSO text files."},
      {12, "They are called  QSO-1.TXT  through  " + specialFileName + ".  Any files of the"},
      {13, "same name under the working directory will be overwritten.  If you"},
      {14, "wish to save any such files,  QUIT  the program without generating"},
      {15, "the new files,  and  rename or  move that which you desire to save."},
      {17, specialFileName + " is a special file.  It contains all the characters that"},
      {18, "were put in any of the others.   It attempts  to simulate what you"},
      {19, "might hear over the air as you scan across the band."},
      {21, "Please  excuse  geographical impossibilities  and equipment rating"},
      {22, "violations and any other chance peculiarities.           Thank you."},
  };
  machine_.clearWindow();
  machine_.moveCursor(2, 21);
  machine_.print(programName + ", version " + programVersion + " Help Information", Ending::NewLine);
  for (const auto& line : lines) {
    machine_.moveCursor(line.row, 8);
    machine_.print(line.text, Ending::NewLine);
  }
  machine_.moveCursor(24, 27);
  machine_.print("Press any key to continue.", Ending::NewLine);
  machine_.setCursorVisible(false);  // it would sit alone on the last row
  machine_.waitKey();
}

}  // namespace generator
