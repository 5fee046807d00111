#pragma once
// The setup: every practice setting of ditdah1 in one record. The menus change it in place,
// setup files save and restore it, and a practice run reads it. Choices are setting words
// (setting_word.h): enumerators, with the text of an unknown word kept as it was loaded.

#include <array>
#include <string>

#include "practice/setting_word.h"

namespace practice {

struct Setup {
  std::string programName;
  std::string releaseDate;
  std::string programVersion;
  int elementRate = 0;
  int pauseRate = 0;
  int toneFrequency = 0;
  int foregroundColor = 0;
  int backgroundColor = 0;
  SourceWord characterSource;
  YesNoWord speakerOutput;
  YesNoWord printerOutput;
  YesNoWord fileOutput;
  DisplayWord videoDisplay;
  YesNoWord keyboardResponse;
  int repeatMissed = 0;
  int characterLimit = 0;
  int minuteLimit = 0;
  // Indexed 1 to 6 and 1 to 3, as the groups are numbered on screen; element 0 is unused.
  std::array<YesNoWord, 7> groupSelected;
  std::array<std::string, 7> groupChars;
  std::array<YesNoWord, 4> customSelected;
  std::array<std::string, 4> customChars;
  std::string practiceChars;
  std::string inputFileName;
  std::string outputFileName;
  std::string setupFileName;

  bool operator==(const Setup&) const = default;
};

// The built-in defaults.
Setup defaultSetup();

}  // namespace practice
