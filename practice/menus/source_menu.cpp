// Where practice characters come from (one source) and where they go (any outputs), and the
// two switches that keyboard response mode constrains.
#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
std::string yesNoText(bool on) { return std::string(wordText(yesNo(on))); }
}  // namespace

void PracticeProgram::TOGGLESPEAKER() {
  // In keyboard response mode the user must hear the characters: the speaker stays on.
  if (!isOn(setup_.speakerOutput)) {
    setup_.speakerOutput = YesNo::Yes;
  } else if (setup_.keyboardResponse == YesNo::No) {
    setup_.speakerOutput = YesNo::No;
  }
}

void PracticeProgram::CYCLEDISPLAY() {
  // With keyboard response mode on, showing every character would give the answers away.
  DisplayWord& video = setup_.videoDisplay;
  switch (video.mode()) {
    case Display::No:
      video = Display::Missed;
      break;
    case Display::Missed:
      video = setup_.keyboardResponse == YesNo::No ? Display::All : Display::No;
      break;
    case Display::All:
      video = Display::No;
      break;
    case Display::Other:
      break;
  }
}

void PracticeProgram::SOURCEMENU() {
  auto screen = [this] {
    const SourceWord& source = setup_.characterSource;
    MenuScreen s(22);
    s.text(3, 22, "Character sources (choose 1):");
    s.text(5, 22, "(K) Keyboard:          " + yesNoText(source == Source::Keyboard));
    s.text(6, 22, "(G) Practice group:    " + yesNoText(source == Source::Group));
    s.text(7, 22, "(R) Random characters: " + yesNoText(source == Source::Random));
    // A switch that is on also says where: from the input file, to the printer or the file.
    auto onOff = [](bool on, const std::string& where) { return yesNoText(on) + (on ? "  " + where : ""); };
    s.text(8, 22, "(I) Input text file:   " + onOff(source == Source::File, "from " + setup_.inputFileName));
    s.text(11, 22, "Character outputs (choose any):");
    s.text(13, 22, "(P) Printer:           " + onOff(isOn(setup_.printerOutput), "to   LPT1"));
    s.text(14, 22, "(S) Speaker:           " + yesNoText(isOn(setup_.speakerOutput)));
    s.text(15, 22,
           "(O) Output text file:  " + onOff(isOn(setup_.fileOutput), "to   " + setup_.outputFileName));
    s.text(16, 22, "(V) Video screen:      " + setup_.videoDisplay.text() + "  characters");
    s.exitLine(18);
    s.choicePrompt(20);
    if (isOn(setup_.keyboardResponse)) {
      s.text(22, 20, ">> Keyboard response mode is ENABLED. <<");
      s.text(24, 10, "To disable it, go to the 'Keyboard response parameter' section.");
    }
    return s;
  };
  runMenu(machine_, screen,
          {
              {"K",
               [this] {
                 if (setup_.keyboardResponse == YesNo::No) setup_.characterSource = Source::Keyboard;
               }},
              {"G", [this] { GROUPMENU(); }},
              {"R", [this] { setup_.characterSource = Source::Random; }},
              {"I", [this] { ASKINPUTFILE(); }},
              {"P", [this] { setup_.printerOutput = yesNo(!isOn(setup_.printerOutput)); }},
              {"S", [this] { TOGGLESPEAKER(); }},
              {"O", [this] { ASKOUTPUTFILE(); }},
              {"V", [this] { CYCLEDISPLAY(); }},
          });
}

}  // namespace practice
