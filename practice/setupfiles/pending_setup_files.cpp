// Setup file screens that are not built yet. Each returns at once, so main-menu keys L, S and
// D act like any other key for now. This file goes when the setup files land.
#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::WRITESETUP() {}
void PracticeProgram::READSETUP() {}
void PracticeProgram::LOADMENU() {}
void PracticeProgram::SAVEMENU() {}
void PracticeProgram::SHOWSETUP() {}

}  // namespace practice
