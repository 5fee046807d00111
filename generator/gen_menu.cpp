#include "generator/generator_program.h"

namespace generator {

void GeneratorProgram::GENMENU() {
  using console::Ending;
  while (quitRequested != "YES") {
    machine_.resetWindow();
    machine_.clearWindow();
    machine_.moveCursor(6, 15);
    machine_.print(programName + ":  QSO Practice File Generator, version " + programVersion,
                   Ending::NewLine);
    machine_.moveCursor(9, 26);
    machine_.print("(H) Help information", Ending::NewLine);
    machine_.moveCursor(11, 26);
    machine_.print("(G) Generate QSO text files", Ending::NewLine);
    machine_.moveCursor(13, 26);
    machine_.print("(Q) Quit this program", Ending::NewLine);
    machine_.moveCursor(16, 30);
    machine_.print("Enter your choice:  ");
    machine_.setCursorVisible(true);

    const console::KeyString key = console::upperKey(machine_.waitKey());
    if (key == "G") {
      GENERATEFILES();
    } else if (key == "H") {
      GENHELP();
    } else if (key == "Q") {
      quitRequested = "YES";
    }
  }
}

}  // namespace generator
