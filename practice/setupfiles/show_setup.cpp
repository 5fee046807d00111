// The current setup on one screen, read-only.
#include "practice/practice_program.h"

namespace practice {

void PracticeProgram::SHOWSETUP() {
  using console::Ending;
  console::Machine& m = machine_;
  const Setup& s = setup_;
  // Every line ends with a new line, so a long file name runs on at column 1 of the next row.
  auto line = [&m](int row, int column, const std::string& text) {
    m.printAt(row, column, text, Ending::NewLine);
  };
  // A number as the screens write them, with a blank on each side.
  auto numberLine = [&m](int row, int column, const std::string& label, int value, const std::string& tail) {
    m.printAt(row, column, label);
    m.printNumber(value);
    m.print(tail, Ending::NewLine);
  };
  auto source = [&s](Source word) { return std::string(wordText(yesNo(s.characterSource == word))); };

  m.resetWindow();
  m.clearWindow();
  line(2, 32, "Current settings:");
  numberLine(5, 3, "Element transmission rate: ", s.elementRate, "wpm");
  numberLine(6, 3, "Intercharacter pause rate: ", s.pauseRate, "wpm");
  numberLine(7, 3, "Tone frequency:   ", s.toneFrequency, "Hz");
  line(9, 3, "Keyboard response mode:   " + s.keyboardResponse.text());
  numberLine(10, 3, "Repeat missed characters:", s.repeatMissed, "times");
  line(12, 3, "Keyboard input:  " + source(Source::Keyboard));
  line(13, 3, "Group input:     " + source(Source::Group));
  line(14, 3, "Random input:    " + source(Source::Random));
  line(15, 3, "File input:      " + source(Source::File));
  line(17, 3, "Screen displays  " + s.videoDisplay.text() + " characters");
  line(18, 3, "Speaker output:  " + s.speakerOutput.text());
  line(19, 3, "Printer output:  " + s.printerOutput.text());
  line(20, 3, "File output:     " + s.fileOutput.text());
  line(5, 43, "Setup data file:  " + s.setupFileName);
  line(6, 43, "Input text file:  " + s.inputFileName);
  line(7, 43, "Output text file: " + s.outputFileName);
  numberLine(9, 43, "Session limit: ", s.minuteLimit, " minutes");
  numberLine(10, 43, "Session limit: ", s.characterLimit, " characters");
  // Column by column, as the lines are listed: a long loaded value runs over its neighbours in
  // this order.
  for (size_t n = 1; n <= 6; ++n) {
    const int row = 12 + static_cast<int>((n - 1) % 3);
    line(row, n <= 3 ? 28 : 45, "Group" + std::to_string(n) + ":  " + s.groupSelected[n].text());
  }
  for (size_t n = 1; n <= 3; ++n) {
    line(11 + static_cast<int>(n), 62, "Custom" + std::to_string(n) + ":  " + s.customSelected[n].text());
  }
  numberLine(17, 43, "Foreground color: ", s.foregroundColor, "");
  numberLine(18, 43, "Background color: ", s.backgroundColor, "");
  line(23, 27, "Press any key to continue.");
  m.waitKey();
}

}  // namespace practice
