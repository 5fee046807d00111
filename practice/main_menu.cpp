/*
 * Draws the main menu and sends each key to the member function that handles it, until practice is
 * to start or the program is to quit. The handlers share setup_ and loop_ with the rest of the
 * program, so a change made in a submenu is in place when control returns here.
 */
#include "console/menu_loop.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
// These letters are only text. What a key does is decided by the table in MAINMENU, so the two
// must be changed together.
const console::ScreenText kMainMenuLines[] = {
    {5, 20, "(L) Load previously-saved setup"},
    {6, 20, "(D) Display current setup"},
    {7, 20, "(R) Re-establish default setup"},
    {8, 20, "(S) Save current setup"},
    {10, 20, "(T) Set transmission rates"},
    {11, 20, "(F) Set tone frequency"},
    {12, 20, "(P) Set practice session length"},
    {14, 20, "(K) Set keyboard response parameters"},
    {15, 20, "(I) Set character source and outputs"},
    {16, 20, "(C) Set screen colors"},
    {18, 20, "(E) Exit this menu and start code practice"},
    {19, 20, "(Q) Quit this program"},
};
}  // namespace

void PracticeProgram::MAINMENU() {
  auto screen = [this] {
    console::MenuScreen s(20, console::MenuClearing::WholeWindow);
    s.text(3, 14, setup_.programName + ":  Morse Code Practice Program, version " + setup_.programVersion);
    s.texts(kMainMenuLines);
    s.choicePrompt(21);
    return s;
  };
  // Q needs its entry here to record the quit request, as well as its place among the leaving keys
  // below. E has no action, so it leaves quitRequested as it was.
  const std::vector<console::MenuKey> keys = {
      {"C", [this] { COLORMENU(); }},    {"D", [this] { SHOWSETUP(); }},
      {"F", [this] { TONEMENU(); }},     {"I", [this] { SOURCEMENU(); }},
      {"K", [this] { RESPONSEMENU(); }}, {"L", [this] { LOADMENU(); }},
      {"P", [this] { LIMITSMENU(); }},   {"Q", [this] { loop_.quitRequested = true; }},
      {"R", [this] { REDEFAULTS(); }},   {"S", [this] { SAVEMENU(); }},
      {"T", [this] { RATESMENU(); }},
  };
  // Only E (practice) and Q leave: Enter and Esc redraw the menu.
  console::runMenu(machine_, screen, keys, {.keys = {"E", "Q"}, .done = nullptr});
}

}  // namespace practice
