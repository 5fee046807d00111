#pragma once
// The user's terminal, through ncursesw: draws the screen grid and reads keys. This file's
// .cpp is the only one that includes curses.
//
// The grid is drawn at the terminal's top left, without the alternate screen, so the last
// screen stays visible after the program ends. A terminal smaller than 80 x 25 shows a
// short notice instead until it is made large enough; keys typed meanwhile are dropped. The
// size is always the terminal's own, never LINES or COLUMNS from the environment.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "console/key_mapping.h"
#include "console/keys.h"
#include "console/screen_grid.h"
#include "console/type_ahead.h"

struct screen;  // curses' SCREEN

namespace console {

class Terminal {
 public:
  // Takes over the terminal on stdin and stdout. Null with a one-line reason when TERM is
  // not set, not known, or names a terminal without cursor addressing or clear; the
  // terminal is untouched then.
  static std::unique_ptr<Terminal> open(std::string& error);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  int inputDescriptor() const;
  // Reads everything the terminal has delivered, without waiting (beyond curses' Esc
  // delay), and adds the keys. Handles a resize on the way. False once the terminal has
  // gone away (end of input, I/O error, hang-up).
  bool readInput(TypeAhead& keys);
  void present(const ScreenGrid& grid);
  // Gives the terminal back to the shell (Ctrl-Z) and takes it again, redrawn.
  void suspend();
  void resume();
  // Hands the terminal back for good: cursor at the start of the screen's last row,
  // attributes reset, modes restored. Safe to call more than once.
  void restore();

 private:
  Terminal(screen* terminalScreen, bool utf8);
  void draw(const ScreenGrid& grid);
  void drawCell(int row, int column, const Cell& cell);
  void drawSizeNotice();
  void handleResize();
  bool tooSmall() const;
  void takeKeys(TypeAhead& keys);
  short pairFor(int foreground, int background);

  screen* screen_;
  bool utf8_;
  bool colour_ = false;
  bool sixteenColours_ = false;
  std::array<short, 256> pairs_{};  // curses pair of each (foreground, background); 0 = none
  short nextPair_ = 1;              // pair 0 is the terminal's default colours: never used
  std::optional<ScreenGrid> latest_;
  std::array<Cell, static_cast<std::size_t>(kRows) * kColumns> shown_{};
  bool shownValid_ = false;
  bool showingNotice_ = false;
  int cursorShown_ = -1;
  KeyDecoder decoder_;
  int sequenceGapMs_;
  TermKey mouseReportStart_;
  bool restored_ = false;
};

}  // namespace console
