#pragma once
// ditdah1, the Morse code practice program: one object owning the setup and the program
// state, running on a machine. The state lives in small rooms (the setup, the main loop, the
// timing, the Morse table, the run, the setup file being loaded). Each routine is a member
// function without parameters, defined in the file of its subsystem (practice/,
// practice/setupfiles/, practice/menus/).

#include <functional>
#include <string>

#include "console/machine.h"
#include "practice/answer_recorder.h"
#include "practice/band_choice.h"
#include "practice/loop_state.h"
#include "practice/morse_table.h"
#include "practice/run_state.h"
#include "practice/setup.h"
#include "practice/setupfiles/setup_file_state.h"
#include "practice/text_decoder.h"
#include "practice/timing.h"

namespace practice {

class PracticeProgram {
 public:
  explicit PracticeProgram(console::Machine& machine);

  // Start-up, the main loop and the ending; returns the exit status.
  int run();

  // --- start-up, main loop, defaults, main menu (practice/) ---
  void SETDEFAULTS();
  void REDEFAULTS();
  void MAINMENU();
  void SETTIMING();
  void TIMEUP();

  // --- Morse table and code sender (practice/) ---
  void LOADTABLE();
  void FINDCODE();
  void SENDCODE();

  // --- practice run and its screen (practice/) ---
  void MORSELOOP();
  void PRACTICEHEADER();
  void UPDATESCORE();
  void ENDLINES();

  // --- setup files and information screens (practice/setupfiles/) ---
  void WRITESETUP();
  void READSETUP();
  void LOADMENU();
  void SAVEMENU();
  void SHOWSETUP();
  void ASKINPUTFILE();
  void ASKOUTPUTFILE();
  void VIEWDIRECTORY();
  void NOTICE();

  // Opens setup().setupFileName as file #1 and reads items 1 and 2, leaving the rest to
  // READSETUP. A file of another program is closed again. Failures throw DeviceError.
  enum class SetupFileOrigin { ThisVersion, OtherVersion, OtherProgram };
  SetupFileOrigin openSetupFile();
  // Drops the reader and closes file #1, whatever state the load left them in.
  void closeSetupFile();

  // --- settings menus (practice/menus/) ---
  void RATESMENU();
  void TONEMENU();
  void LIMITSMENU();
  void RESPONSEMENU();
  void SOURCEMENU();
  void TOGGLESPEAKER();
  void CYCLEDISPLAY();
  void GROUPMENU();
  void COLORMENU();

  // The rooms. The menus, the setup-file screens, the render and the tests reach the one
  // they work on; the routines above own them all.
  Setup& setup() { return setup_; }
  const Setup& setup() const { return setup_; }
  const LoopState& loop() const { return loop_; }
  void setCurrentChar(const std::string& text) { loop_.setCurrentChar(text); }
  const Timing& timing() const { return timing_; }
  const MorseTable& table() const { return table_; }
  const RunState& runState() const { return run_; }
  const SetupFileState& setupFile() const { return setupFile_; }
  console::Machine& machine() { return machine_; }
  // The band conditions every practice run is heard in (none unless the command line chose).
  void setBandChoice(BandChoice choice) { band_ = std::move(choice); }

  // Where the scored answers go; nothing is kept unless a recorder is given. It must outlive
  // the program.
  void setAnswerRecorder(AnswerRecorder& recorder) { recorder_ = &recorder; }
  // How runs are kept: a run of the groups `characters` alone is recorded as from `source`
  // (WEAK, COURSE: what chose them) rather than GROUP, and every run with the band conditions
  // as the command line gave them.
  void setRecordedRuns(std::string source, std::string characters, std::string band) {
    recordedSource_ = std::move(source);
    recordedCharacters_ = std::move(characters);
    recordedBand_ = std::move(band);
  }
  // Characters new to the learner, introduced before the first run of the recorded groups.
  void setIntroductions(std::string characters) { introductions_ = std::move(characters); }
  // Changes to the setup made once, just after the defaults at start-up, as if in the menus.
  void setStartUpChanges(std::function<void(Setup&)> changes) { startUpChanges_ = std::move(changes); }

 private:
  // The steps of one practice run (practice_run.cpp, practice_sources.cpp, practice_outputs.cpp).
  void practiceRun();
  void startRun();
  bool takeCharacter();  // false when the run ends
  void drawRandomCharacter();
  bool prepareGroupDraw();                        // false when the groups hold nothing to draw
  void openPrinterFor(const SourceWord& source);  // refuses a text file that is the spool
  bool personPacesRun() const;                    // a person's pace: each character written through
  void sendToOutputs();
  bool takeAnswer(bool repetition);  // false on Esc
  RunDescription runDescription() const;
  bool runOfRecordedGroups() const;
  void introduceCharacters();  // character_introduction.cpp
  void endRun();
  void abandonRun(const console::DeviceError& error);
  [[noreturn]] void malfunctionStop();
  bool groupsHaveOneCharacter_ = false;
  bool takeFileCharacter();  // false at the end of the input text file
  TextDecoder fileDecoder_;
  std::string fileCharacters_;  // decoded from the input text file, not yet taken

  void ending();

  console::Machine& machine_;
  Setup setup_;  // the one setup record
  LoopState loop_;
  Timing timing_;
  MorseTable table_;
  RunState run_;
  SetupFileState setupFile_;
  AnswerRecorder* recorder_ = &nullAnswerRecorder();
  std::function<void(Setup&)> startUpChanges_;
  std::string recordedSource_;
  std::string recordedCharacters_;
  std::string recordedBand_;
  std::string introductions_;
  BandChoice band_;

  // The score screen's tests set the counts of answers directly (tests/practice).
  friend struct RunStateForTests;
};

}  // namespace practice
