#pragma once
// ditdah2, the QSO practice file generator: one object owning the phrase tables and the
// program state, running on a machine. Each routine is a member function, defined in the
// small file of its concern under generator/.

#include <functional>
#include <string>

#include "console/machine.h"
#include "generator/phrase_table.h"
#include "generator/qso_templates.h"

namespace generator {

class GeneratorProgram {
 public:
  explicit GeneratorProgram(console::Machine& machine);

  // Start-up, the main loop and the ending; returns the exit status.
  int run();

  // --- start-up and menu ---
  void GENDEFAULTS();
  void GENMENU();

  // --- phrase tables ---
  void LOADPHRASES();
  void PICKPHRASE(PhraseTable& table);
  void PICKPREFIX();

  // --- composition of one QSO text ---
  void COMPOSEQSO();
  void PICKQSOTYPE();
  void MAKECALL();
  void MAKERST();
  void MAKEYEARS();

  // --- writing the practice files ---
  void GENERATEFILES();
  void EMITTEXT();

  // --- information screens ---
  void GENHELP();
  void GENNOTICE();

  // Every random draw of the generator; by default the machine's random().
  float drawRandom() { return randomSource_ ? randomSource_() : machine_.random(); }
  // Replaces the random numbers, so a test can script the exact values drawn.
  void useRandomSource(std::function<float()> source) { randomSource_ = std::move(source); }

  // What the screens name and date the program with.
  static constexpr const char* kProgramName = "DITDAH2";
  static constexpr const char* kProgramVersion = "1.1";
  static constexpr const char* kReleaseDate = "June 4, 1989";

  // --- program state ---
  std::string programName;
  std::string releaseDate;
  std::string programVersion;
  bool quitRequested = false;
  int qsoFileCount = 20;
  std::string specialFileName;
  std::string qsoFileName;
  std::string currentChar = " ";

  // --- the sixteen phrase tables, in stored order ---
  PhraseTable antennaTable{100};
  PhraseTable greetingTable{20};
  PhraseTable weatherTable{20};
  PhraseTable nameTable{100};
  PhraseTable experienceTable{20};
  PhraseTable nameIntroTable{20};
  PhraseTable cityTable{80};
  PhraseTable qthTable{50};
  PhraseTable powerTable{50};
  PhraseTable prefixTable{20};
  PhraseTable copyQuestionTable{50};
  PhraseTable questionTable{50};
  PhraseTable receiverTable{20};
  PhraseTable rstPhraseTable{50};
  PhraseTable rigTable{50};
  PhraseTable transmitterTable{20};
  static constexpr int kTableCount = 16;
  // The tables in the order they are stored and loaded.
  PhraseTable* tableInOrder(int number);

  // --- composition state ---
  std::string workText;
  std::string toCall;
  std::string fromCall;
  int qsoType = 1;
  int previousQsoType = 1;
  int callFormat = 1;
  int previousCallFormat = 1;
  int prefixLength = 1;

  console::Machine& machine() { return machine_; }

 private:
  void ending();
  // INT(random() x n) + 1, formed in single precision.
  int drawPosition(int n);
  // Emits `text`: sets workText to it and hands it to EMITTEXT.
  void emit(std::string text);
  void showProgress();
  void emitGeneralCall();
  void emitPiece(Piece piece);

  console::Machine& machine_;
  std::function<float()> randomSource_;
};

}  // namespace generator
