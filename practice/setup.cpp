/*
 * Fills a fresh Setup with the built-in values and returns it by value, so a caller can change its
 * copy freely.
 */
#include "practice/setup.h"

namespace practice {

Setup defaultSetup() {
  Setup s;
  s.programName = "DITDAH1";
  s.releaseDate = "June 4, 1989";
  s.programVersion = "2.3";
  s.elementRate = 22;
  s.pauseRate = 15;
  s.toneFrequency = 700;
  s.foregroundColor = 10;
  s.backgroundColor = 0;
  s.characterSource = Source::Random;
  s.speakerOutput = YesNo::Yes;
  s.printerOutput = YesNo::No;
  s.fileOutput = YesNo::No;
  s.videoDisplay = Display::All;
  s.keyboardResponse = YesNo::No;
  s.repeatMissed = 4;
  s.characterLimit = 0;
  s.minuteLimit = 0;
  s.groupSelected = {YesNoWord(), YesNo::Yes, YesNo::No, YesNo::No, YesNo::No, YesNo::No, YesNo::No};
  s.groupChars = {"", "EISH5-", "TMO0,/", "ARWLJ1P", "UF2V34?.", "NDB689X", "GQZ7KCY"};
  s.customSelected = {YesNoWord(), YesNo::No, YesNo::No, YesNo::No};
  s.customChars = {"", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "1234567890", ""};
  s.practiceChars = "EISH5-";
  s.inputFileName = "QSO-1.TXT";
  s.outputFileName = s.programName + ".TXT";
  s.setupFileName = s.programName + ".CFG";
  return s;
}

}  // namespace practice
