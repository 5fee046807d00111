#include "console/real/terminal.h"

#include <langinfo.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/glyphs.h"
#include "console/real/crash_restore.h"

// curses last: term.h defines macros with common names (lines, columns, newline ...).
#include <curses.h>
#include <term.h>

namespace console {
namespace {

// tigetstr's answer for a capability that is not a string.
char* const kNotAString = reinterpret_cast<char*>(-1);  // NOLINT(performance-no-int-to-ptr)

// How long the rest of a half-received escape sequence may take to arrive, at the least: a
// longer Esc delay (ESCDELAY) lengthens it too.
constexpr int kShortestSequenceGapMs = 25;

// PC colour order is black, blue, green, cyan, red, magenta, brown, white; ANSI order is
// black, red, green, yellow, blue, magenta, cyan, white.
constexpr std::array<short, 8> kPcToAnsi{0, 4, 2, 6, 1, 5, 3, 7};

// How light each PC colour looks, for terminals without colour: reverse video when the
// background is lighter than the text keeps light-on-dark and dark-on-light screens apart.
constexpr std::array<int, 16> kLightness{0, 1, 4, 5, 2, 3, 6, 7, 8, 9, 12, 13, 10, 11, 14, 15};

int wrap(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

struct KeyCodeRow {
  int code;
  TermKey key;
};

TermKey termKeyFor(int code) {
  static const KeyCodeRow table[] = {
      {KEY_ENTER, TermKey::Enter},    {KEY_BACKSPACE, TermKey::Backspace},
      {KEY_BTAB, TermKey::ShiftTab},  {KEY_F(1), TermKey::F1},
      {KEY_F(2), TermKey::F2},        {KEY_F(3), TermKey::F3},
      {KEY_F(4), TermKey::F4},        {KEY_F(5), TermKey::F5},
      {KEY_F(6), TermKey::F6},        {KEY_F(7), TermKey::F7},
      {KEY_F(8), TermKey::F8},        {KEY_F(9), TermKey::F9},
      {KEY_F(10), TermKey::F10},      {KEY_F(11), TermKey::F11},
      {KEY_F(12), TermKey::F12},      {KEY_HOME, TermKey::Home},
      {KEY_FIND, TermKey::Home},      {KEY_UP, TermKey::Up},
      {KEY_PPAGE, TermKey::PageUp},   {KEY_LEFT, TermKey::Left},
      {KEY_RIGHT, TermKey::Right},    {KEY_END, TermKey::End},
      {KEY_SELECT, TermKey::End},     {KEY_DOWN, TermKey::Down},
      {KEY_NPAGE, TermKey::PageDown}, {KEY_IC, TermKey::Insert},
      {KEY_DC, TermKey::Delete},      {KEY_RESIZE, TermKey::Resize},
  };
  for (const KeyCodeRow& row : table) {
    if (row.code == code) return row.key;
  }
  return TermKey::Other;
}

// The keypad keys that curses has fixed codes for; the rest it names by terminfo name.
struct KeypadCodeRow {
  int code;
  const char* name;
};
constexpr KeypadCodeRow kKeypadCodes[] = {
    {KEY_A1, "ka1"}, {KEY_A3, "ka3"}, {KEY_B2, "kb2"}, {KEY_C1, "kc1"}, {KEY_C3, "kc3"},
};

const char* keypadName(int code) {
  for (const KeypadCodeRow& row : kKeypadCodes) {
    if (row.code == code) return row.name;
  }
  return code > KEY_MAX ? keyname(code) : nullptr;  // ncurses' extended keys: kpADD, ka2 ...
}

// The start of a mouse report that curses read as KEY_MOUSE (the description's kmous): the
// SGR form (ESC [ <) or the old one (ESC [ M).
TermKey mouseReportStart() {
  const char* start = tigetstr("kmous");
  const bool sgr =
      start != nullptr && start != kNotAString && *start != '\0' && start[std::strlen(start) - 1] == '<';
  return sgr ? TermKey::MouseSgr : TermKey::Mouse;
}

int writeToStdout(int ch) { return std::fputc(ch, stdout); }

bool hasString(const char* capability) {
  const char* text = tigetstr(capability);
  return text != nullptr && text != kNotAString && *text != '\0';
}

// What the crash handler writes: attributes off, keypad back to numeric, cursor shown, the
// cursor on the grid's last row and a fresh line under it for the shell's prompt.
std::string resetBytes() {
  std::string bytes;
  for (const char* text : {exit_attribute_mode, keypad_local, cursor_normal}) {
    if (text != nullptr) bytes += text;
  }
  if (cursor_address != nullptr) bytes += tiparm(cursor_address, std::min(LINES, kRows) - 1, 0);
  return bytes + "\r\n";
}

// Ctrl-S and Ctrl-Q are keys: output flow control would freeze the screen and the run.
void keysNotFlowControl() {
  termios modes{};
  if (tcgetattr(STDIN_FILENO, &modes) != 0) return;
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF);
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  def_prog_mode();  // curses goes back to these modes after Ctrl-Z
}

// Puts the cursor at the top left by absolute address, and tells curses so: after the
// terminal reflowed its lines or the shell wrote, curses' idea of the cursor is stale.
// This output goes through stdio, not curses' buffer: flush it now, in its place.
void homeCursor() {
  mvcur(-1, -1, 0, 0);
  std::fflush(stdout);
}

}  // namespace

std::unique_ptr<Terminal> Terminal::open(std::string& error) {
  // A copy: unsetenv below may move the environment that getenv's pointer points into.
  const char* term = std::getenv("TERM");
  const std::string typeName = term == nullptr ? "" : term;
  const char* type = typeName.c_str();
  if (*type == '\0') {
    error = "TERM is not set: cannot drive the terminal";
    return nullptr;
  }
  // Ask terminfo first: newterm on an unknown type would fail after touching the terminal.
  int status = 0;
  if (setupterm(type, STDOUT_FILENO, &status) != OK) {
    error =
        status == 0 ? "unknown terminal type '" + printableName(type) + "'" : "no terminfo database found";
    return nullptr;
  }
  const bool capable = hasString("cup") && hasString("clear");
  del_curterm(cur_term);
  if (!capable) {
    error = "the terminal type '" + printableName(type) +
            "' cannot move the cursor or clear the screen: a full-screen terminal is needed";
    return nullptr;
  }
  termios shellModes{};
  const bool haveModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  // The size comes from the terminal itself, never from LINES and COLUMNS: those are often
  // stale (exported by a shell before the window changed) and would hide the screen for good.
  // (ncurses' use_env(FALSE) would do it too, but then it ignores every later resize.) The
  // program starts no other program that could miss them.
  unsetenv("LINES");
  unsetenv("COLUMNS");

  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  SCREEN* terminalScreen = newterm(type, stdout, stdin);
  if (terminalScreen == nullptr) {
    error = "cannot open the terminal '" + printableName(type) + "'";
    return nullptr;
  }
  set_term(terminalScreen);

  // newterm has already queued the switch to the alternate screen; undo it at once and
  // make sure curses never switches again, so the last screen stays after the end.
  refresh();
  if (exit_ca_mode != nullptr) putp(exit_ca_mode);
  std::fflush(stdout);
  clearok(curscr, TRUE);
  // Blank the strings where curses keeps them (its own copy of the terminal description
  // shares their text with the one term.h exposes), so that neither endwin nor a resume
  // after Ctrl-Z switches screens.
  for (const char* name : {"smcup", "rmcup"}) {
    char* text = tigetstr(name);
    if (text != nullptr && text != kNotAString) text[0] = '\0';
  }

  cbreak();  // not raw: Ctrl-C and Ctrl-Z still raise their signals
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  set_escdelay(escDelayMs(std::getenv("ESCDELAY")));
  typeahead(-1);  // always finish a screen update, even while keys are arriving
  keysNotFlowControl();
  if (haveModes) armCrashRestore(STDOUT_FILENO, shellModes, resetBytes());

  auto terminal = std::unique_ptr<Terminal>(new Terminal(terminalScreen, utf8));
  if (has_colors() && start_color() == OK) {
    terminal->colour_ = true;
    terminal->sixteenColours_ = COLORS >= 16;
  }
  erase();
  return terminal;
}

Terminal::Terminal(screen* terminalScreen, bool utf8)
    : screen_(terminalScreen),
      utf8_(utf8),
      sequenceGapMs_(std::max(kShortestSequenceGapMs, get_escdelay())),
      mouseReportStart_(mouseReportStart()) {}

Terminal::~Terminal() {
  restore();
  delscreen(screen_);
}

int Terminal::inputDescriptor() const { return STDIN_FILENO; }

bool Terminal::tooSmall() const { return LINES < kRows || COLS < kColumns; }

short Terminal::pairFor(int foreground, int background) {
  short& pair = pairs_[static_cast<size_t>(foreground) * 16 + static_cast<size_t>(background)];
  if (pair == 0) {
    if (nextPair_ >= COLOR_PAIRS) return 1;  // no pair left: draw in the first one made
    pair = nextPair_++;
    init_pair(pair, static_cast<short>(foreground), static_cast<short>(background));
  }
  return pair;
}

void Terminal::drawCell(int row, int column, const Cell& cell) {
  int foreground = wrap(cell.foreground, 32);
  const bool blink = foreground >= 16;
  foreground %= 16;
  const int background = wrap(cell.background, 16);

  attr_t attributes = blink ? A_BLINK : A_NORMAL;
  short pair = 0;
  if (colour_) {
    int ink = kPcToAnsi[static_cast<size_t>(foreground % 8)];
    int paper = kPcToAnsi[static_cast<size_t>(background % 8)];
    if (sixteenColours_) {
      if (foreground >= 8) ink += 8;
      if (background >= 8) paper += 8;
    } else if (foreground >= 8) {
      attributes |= A_BOLD;
    }
    pair = pairFor(ink, paper);
  } else {
    if (foreground >= 8) attributes |= A_BOLD;
    if (kLightness[static_cast<size_t>(background)] > kLightness[static_cast<size_t>(foreground)]) {
      attributes |= A_REVERSE;
    }
  }

  if (utf8_) {
    const char32_t glyph = cell.glyph != 0 ? cell.glyph : cellGlyph(cell.ch);
    const wchar_t text[2] = {static_cast<wchar_t>(glyph), L'\0'};
    cchar_t drawn;
    setcchar(&drawn, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &drawn);
  } else {
    const char shown = asciiNameGlyph({cell.ch, cell.glyph});
    const auto ch = static_cast<chtype>(static_cast<unsigned char>(shown));
    mvwaddch(stdscr, row - 1, column - 1, ch | attributes | static_cast<chtype>(COLOR_PAIR(pair)));
  }
}

void Terminal::draw(const ScreenGrid& grid) {
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const Cell& cell = grid.cell(row, column);
      Cell& shown = shown_[static_cast<size_t>((row - 1) * kColumns + column - 1)];
      if (shownValid_ && shown == cell) continue;
      drawCell(row, column, cell);
      shown = cell;
    }
  }
  shownValid_ = true;

  const int visible = grid.cursorVisible() ? 1 : 0;
  if (visible != cursorShown_) {
    curs_set(visible);
    cursorShown_ = visible;
  }
  // After a print that filled column 80 the cursor waits beyond it; show it in column 80.
  wmove(stdscr, grid.cursorRow() - 1, std::min(grid.cursorColumn(), kColumns) - 1);
  wrefresh(stdscr);
}

void Terminal::drawSizeNotice() {
  static const char* const kWords[] = {"Please", "make", "this", "window", "at",  "least",   "80",
                                       "x",      "25",   "to",   "see",    "the", "program."};
  erase();
  attrset(A_NORMAL);
  int row = 0;
  int column = 0;
  for (const char* word : kWords) {
    const int length = static_cast<int>(std::strlen(word));
    if (column > 0 && column + 1 + length > COLS) {
      ++row;
      column = 0;
    }
    if (row >= LINES) break;
    if (column > 0) ++column;
    mvaddnstr(row, column, word, std::max(0, COLS - column));
    column += length;
  }
  curs_set(0);
  cursorShown_ = 0;
  showingNotice_ = true;
  shownValid_ = false;
  wrefresh(stdscr);
}

void Terminal::present(const ScreenGrid& grid) {
  latest_ = grid;
  if (tooSmall()) {
    if (!showingNotice_) drawSizeNotice();
    return;
  }
  draw(grid);
}

void Terminal::handleResize() {
  // curses has already taken the new size; start from a clean screen either way. The
  // terminal may have moved its cursor while it reflowed its lines, so tell curses that
  // the cursor's place is unknown before it moves relative to it.
  showingNotice_ = false;
  shownValid_ = false;
  erase();
  clearok(curscr, TRUE);
  homeCursor();
  updateCrashReset(resetBytes());  // the last row has moved
  if (tooSmall()) {
    drawSizeNotice();
  } else if (latest_) {
    draw(*latest_);
  } else {
    wrefresh(stdscr);
  }
}

bool Terminal::readInput(TypeAhead& keys) {
  bool present = true;
  for (;;) {
    const int code = wgetch(stdscr);
    if (code == ERR) {
      pollfd input{inputDescriptor(), POLLIN, 0};
      const int waitMs = decoder_.midSequence() ? sequenceGapMs_ : 0;
      const int ready = poll(&input, 1, waitMs);
      // A terminal that went away reads as end of input or an I/O error for ever: a
      // hang-up, whether or not a SIGHUP came with it.
      if (ready > 0 && (input.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        present = false;
      } else if (decoder_.midSequence() && ready > 0 && (input.revents & POLLIN) != 0) {
        continue;
      }
      decoder_.idle();
      takeKeys(keys);
      break;
    }
    if (code == KEY_RESIZE) {
      takeKeys(keys);  // the keys typed before the resize, by the size they were typed at
      handleResize();
    } else if (code >= 0 && code <= 255) {
      decoder_.feedByte(static_cast<unsigned char>(code));
    } else if (code == KEY_MOUSE) {
      decoder_.feedKey(mouseReportStart_);
    } else if (const char* name = keypadName(code); name != nullptr && keypadTwin(name)) {
      decoder_.feedKeypad(name);
    } else {
      decoder_.feedKey(termKeyFor(code));
    }
  }
  return present;
}

void Terminal::takeKeys(TypeAhead& keys) {
  // While the size notice hides the screen, no key may act on what the user cannot see.
  const bool hidden = tooSmall();
  while (auto key = decoder_.nextKey()) {
    if (!hidden) keys.add(std::move(*key));
  }
}

void Terminal::suspend() {
  if (restored_) return;
  attrset(A_NORMAL);
  endwin();
  std::fflush(stdout);
}

void Terminal::resume() {
  if (restored_) return;
  clearok(curscr, TRUE);
  homeCursor();  // the shell has moved the cursor meanwhile
  if (tooSmall()) {
    drawSizeNotice();
  } else {
    wrefresh(stdscr);
  }
}

void Terminal::restore() {
  if (restored_) return;
  restored_ = true;
  disarmCrashRestore();
  attrset(A_NORMAL);
  wmove(stdscr, std::min(LINES, kRows) - 1, 0);
  wrefresh(stdscr);
  const bool taller = LINES > kRows;
  // endwin clears the terminal's bottom row in the default colours and leaves the cursor
  // there; on a taller terminal, the prompt belongs right under the grid instead.
  endwin();
  if (taller && cursor_address != nullptr) {
    tputs(tiparm(cursor_address, kRows, 0), 1, writeToStdout);
  }
  std::fflush(stdout);
}

}  // namespace console
