// The current setup on one screen, read-only.
#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::SHOWSETUP() {
  using console::Ending;
  console::Machine& m = machine_;
  const Setup& s = setup;
  // Each line: label, value, tail, written at its place and ended with a new line, so a long
  // file name runs on at column 1 of the next row.
  auto line = [&m](int row, int column, const std::string& text) {
    m.moveCursor(row, column);
    m.print(text);
  };
  auto end = [&m](const std::string& text = {}) { m.print(text, Ending::NewLine); };
  auto number = [&m](int value) { m.printNumber(value); };
  auto source = [&s](const char* word) { return std::string(s.characterSource == word ? "YES" : "NO"); };

  m.resetWindow();
  m.clearWindow();
  line(2, 32, "Current settings:"); end();
  line(5, 3, "Element transmission rate: "); number(s.elementRate); end("wpm");
  line(6, 3, "Intercharacter pause rate: "); number(s.pauseRate); end("wpm");
  line(7, 3, "Tone frequency:   "); number(s.toneFrequency); end("Hz");
  line(9, 3, "Keyboard response mode:   " + s.keyboardResponse); end();
  line(10, 3, "Repeat missed characters:"); number(s.repeatMissed); end("times");
  line(12, 3, "Keyboard input:  " + source("KEYBOARD")); end();
  line(13, 3, "Group input:     " + source("GROUP")); end();
  line(14, 3, "Random input:    " + source("RANDOM")); end();
  line(15, 3, "File input:      " + source("FILE")); end();
  line(17, 3, "Screen displays  " + s.videoDisplay + " characters"); end();
  line(18, 3, "Speaker output:  " + s.speakerOutput); end();
  line(19, 3, "Printer output:  " + s.printerOutput); end();
  line(20, 3, "File output:     " + s.fileOutput); end();
  line(5, 43, "Setup data file:  " + s.setupFileName); end();
  line(6, 43, "Input text file:  " + s.inputFileName); end();
  line(7, 43, "Output text file: " + s.outputFileName); end();
  line(9, 43, "Session limit: "); number(s.minuteLimit); end(" minutes");
  line(10, 43, "Session limit: "); number(s.characterLimit); end(" characters");
  for (size_t n = 1; n <= 3; ++n) {
    const int row = 11 + static_cast<int>(n);
    line(row, 28, "Group" + std::to_string(n) + ":  " + s.groupSelected[n]); end();
  }
  for (size_t n = 4; n <= 6; ++n) {
    const int row = 8 + static_cast<int>(n);
    line(row, 45, "Group" + std::to_string(n) + ":  " + s.groupSelected[n]); end();
  }
  for (size_t n = 1; n <= 3; ++n) {
    const int row = 11 + static_cast<int>(n);
    line(row, 62, "Custom" + std::to_string(n) + ":  " + s.customSelected[n]); end();
  }
  line(17, 43, "Foreground color: "); number(s.foregroundColor); end();
  line(18, 43, "Background color: "); number(s.backgroundColor); end();
  line(23, 27, "Press any key to continue."); end();
  m.waitKey();
}

}  // namespace practice
