#pragma once
// The setup: every practice setting of ditdah1 in one record. The menus change it in place,
// setup files save and restore it, and a practice run reads it. Choices are stored as the
// upper-case words the screens show and compared exactly; a yes/no field is on only when it
// equals "YES".

#include <array>
#include <string>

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
  std::string characterSource;
  std::string speakerOutput;
  std::string printerOutput;
  std::string fileOutput;
  std::string videoDisplay;
  std::string keyboardResponse;
  int repeatMissed = 0;
  int characterLimit = 0;
  int minuteLimit = 0;
  // Indexed 1 to 6 and 1 to 3, as the groups are numbered on screen; element 0 is unused.
  std::array<std::string, 7> groupSelected;
  std::array<std::string, 7> groupChars;
  std::array<std::string, 4> customSelected;
  std::array<std::string, 4> customChars;
  std::string practiceChars;
  std::string inputFileName;
  std::string outputFileName;
  std::string setupFileName;

  bool operator==(const Setup&) const = default;
};

// The built-in defaults.
Setup defaultSetup();

inline bool isOn(const std::string& yesNo) { return yesNo == "YES"; }

}  // namespace practice
