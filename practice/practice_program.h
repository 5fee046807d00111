#pragma once
// ditdah1, the Morse code practice program: one object owning the setup and the program
// state, running on a machine. Each routine is a member function without parameters, defined
// in the file of its subsystem (practice/, practice/setupfiles/, practice/menus/).

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "console/machine.h"
#include "practice/setup.h"
#include "practice/setupfiles/setup_item_reader.h"
#include "practice/text_decoder.h"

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

  // --- setup file state: items 1 and 2 of the file being loaded, and its reader ---
  std::string fileIdentifier;
  std::string fileVersion;
  std::optional<SetupItemReader> setupReader;
  // Opens setup.setupFileName as file #1 and reads items 1 and 2, leaving the rest to
  // READSETUP. A file of another program is closed again. Failures throw DeviceError.
  enum class SetupFileOrigin { ThisVersion, OtherVersion, OtherProgram };
  SetupFileOrigin openSetupFile();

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

  // The one setup record.
  Setup setup;

  // --- program state of the main loop ---
  std::string quitRequested;
  std::string escapeKey;
  int restFrequency = 0;
  // Exactly one character: assign through setCurrentChar so an empty text stores a blank.
  std::string currentChar = " ";
  void setCurrentChar(const std::string& text) { currentChar = text.empty() ? std::string(" ") : text.substr(0, 1); }

  // --- timing and practice table, prepared by SETTIMING before every run ---
  float dotTicks = 0;
  float dashTicks = 0;
  float charPauseTicks = 0;
  float wordPauseTicks = 0;
  int practiceLength = 0;
  std::array<char, 256> practiceTable{};  // positions 1 to practiceLength

  // --- Morse table: rows 1 to 50 ---
  static constexpr int kTableRows = 50;
  std::array<int, kTableRows + 1> morseCode{};
  std::array<std::string, kTableRows + 1> morseChar{};
  std::array<std::string, kTableRows + 1> morsePattern{};
  int tableCount = 0;
  int firstRowOffset = 0;
  int letterOffset = 0;
  int spaceRow = 0;
  int equalsRow = 0;
  int questionRow = 0;
  int currentRow = 0;
  static constexpr int kNoRow = 999;  // FINDCODE's row for a character without one
  int charCode = 0;

  // --- practice run state ---
  // 32-bit counters: a run of more than 32767 answers must not wrap the score.
  std::int32_t hits = 0;
  std::int32_t misses = 0;
  std::int64_t responses = 0;
  float accuracy = 0;
  int groupCount = 0;
  int groupsOnLine = 0;
  int savedRow = 0;
  int savedColumn = 0;
  std::string keyText;
  int sentCount = 0;
  std::string savedSource;
  float repeatsLeft = 0;
  std::string previousChar;

 private:
  // The steps of one practice run (practice_run.cpp, practice_sources.cpp, practice_outputs.cpp).
  void practiceRun();
  void startRun();
  bool takeCharacter();  // false when the run ends
  void drawRandomCharacter();
  bool prepareGroupDraw();  // false when the groups hold nothing to draw
  void sendToOutputs();
  bool takeAnswer();  // false on Esc
  void endRun();
  void abandonRun(const console::DeviceError& error);
  [[noreturn]] void malfunctionStop();
  bool groupsHaveOneCharacter_ = false;
  bool takeFileCharacter();  // false at the end of the input text file
  TextDecoder fileDecoder_;
  std::string fileCharacters_;  // decoded from the input text file, not yet taken

 public:
  console::Machine& machine() { return machine_; }

 private:
  void ending();

  console::Machine& machine_;
};

}  // namespace practice
