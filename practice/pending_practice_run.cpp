// Routines of the practice run that are not built yet. Each returns at once, so main-menu
// key E acts like any other key for now. This file goes when the practice run lands.
#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::LOADTABLE() {}
void PracticeProgram::FINDCODE() { currentRow = 999; }
void PracticeProgram::SENDCODE() {}
void PracticeProgram::MORSELOOP() {}
void PracticeProgram::PRACTICEHEADER() {}
void PracticeProgram::UPDATESCORE() {}
void PracticeProgram::ENDLINES() {}

}  // namespace practice
