// Settings menus that are not built yet. Each returns at once, so main-menu keys T, F, P, K,
// I and C act like any other key for now. This file goes when the settings menus land.
#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::RATESMENU() {}
void PracticeProgram::TONEMENU() {}
void PracticeProgram::LIMITSMENU() {}
void PracticeProgram::RESPONSEMENU() {}
void PracticeProgram::SOURCEMENU() {}
void PracticeProgram::TOGGLESPEAKER() {}
void PracticeProgram::CYCLEDISPLAY() {}
void PracticeProgram::GROUPMENU() {}
void PracticeProgram::COLORMENU() {}

}  // namespace practice
