#include "console/menu_loop.h"
#include "generator/generator_program.h"

namespace generator {

namespace {
const console::ScreenText kGenMenuLines[] = {
    {9, 26, "(H) Help information"},
    {11, 26, "(G) Generate QSO text files"},
    {13, 26, "(Q) Quit this program"},
};
}  // namespace

void GeneratorProgram::GENMENU() {
  auto screen = [this] {
    console::MenuScreen s(26, console::MenuClearing::WholeWindow);
    s.text(6, 15, programName + ":  QSO Practice File Generator, version " + programVersion);
    s.texts(kGenMenuLines);
    s.choicePrompt(16);
    return s;
  };
  const std::vector<console::MenuKey> keys = {
      {"G", [this] { GENERATEFILES(); }},
      {"H", [this] { GENHELP(); }},
      {"Q", [this] { quitRequested = true; }},
  };
  // No key leaves by itself: the menu runs until the program is told to quit.
  console::runMenu(machine_, screen, keys, {.keys = {}, .done = [this] { return quitRequested; }});
}

}  // namespace generator
