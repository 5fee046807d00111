// A small program on the real platform for the terminal's end-to-end tests and latency
// measurements: draws colours and glyphs, and shows every key string it reads.
// Keys: q ends (status 0), c toggles the cursor, anything else is shown on row 20.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "console/real/real_platform.h"
#include "console/real/sound/sound_output.h"

namespace {

using console::Ending;
using console::ScreenGrid;

void drawStatic(ScreenGrid& grid) {
  grid.setColor(15, 1);
  grid.clearScreen();
  grid.setColor(7, 0);
  grid.clearScreen();
  grid.moveCursor(1, 1);
  grid.setColor(15, 1);
  grid.print("ditdah terminal demo  pid " + std::to_string(getpid()) + " ");
  grid.setColor(7, 0);

  // Row 3: foregrounds 0-31 on black; row 4: backgrounds 0-15 under white.
  static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
  grid.moveCursor(3, 1);
  grid.print("fg ");
  for (int fg = 0; fg < 32; ++fg) {
    grid.setColor(fg, 0);
    grid.print(std::string(1, kDigits[fg]));
  }
  grid.setColor(7, 0);
  grid.moveCursor(4, 1);
  grid.print("bg ");
  for (int bg = 0; bg < 16; ++bg) {
    grid.setColor(7, bg);
    grid.print(std::string(1, kDigits[bg]));
  }
  // Row 5: colours out of range are drawn modulo the palette.
  grid.setColor(7, 0);
  grid.moveCursor(5, 1);
  grid.print("mod ");
  grid.setColor(33, 18);
  grid.print("a");
  grid.setColor(-1, -2);
  grid.print("b");

  // Row 7: the control bytes and DEL; rows 8 and 9: bytes 128-191 and 192-255.
  grid.setColor(7, 0);
  std::string controls;
  for (int b = 0; b < 32; ++b) controls += static_cast<char>(b);
  controls += static_cast<char>(127);
  grid.moveCursor(7, 1);
  grid.print(controls);
  for (int row = 0; row < 2; ++row) {
    std::string bytes;
    for (int b = 128 + row * 64; b < 192 + row * 64; ++b) bytes += static_cast<char>(b);
    grid.moveCursor(8 + row, 1);
    grid.print(bytes);
  }
  grid.moveCursor(25, 1);
  grid.print("bottom row");
  grid.moveCursor(20, 1);
  grid.print("Last key: none");
  grid.moveCursor(21, 1);
  grid.print("Keys: 0");
  grid.moveCursor(22, 5);
}

std::string hexOf(const std::string& key) {
  std::string text;
  char byte[4];
  for (char ch : key) {
    std::snprintf(byte, sizeof byte, "%02X ", static_cast<unsigned char>(ch));
    text += byte;
  }
  return text;
}

}  // namespace

int main() {
  std::string error;
  auto platform =
      console::openRealPlatform(error, [] { return console::openSoundOutput(console::SoundUse::Tones); });
  if (!platform) {
    std::fprintf(stderr, "terminal_demo: %s\n", error.c_str());
    return 2;
  }
  try {
    ScreenGrid grid;
    drawStatic(grid);
    platform->present(grid);
    int count = 0;
    for (;;) {
      platform->waitUntil(console::kForever, true);
      while (auto key = platform->readKey()) {
        if (*key == "q") {
          grid.setColor(7, 0);
          grid.moveCursor(23, 1);
          grid.print("Goodbye.", Ending::NewLine);
          platform->present(grid);
          platform.reset();
          console::endProcess(0);
        }
        if (*key == "c") grid.setCursorVisible(!grid.cursorVisible());
        ++count;
        grid.setColor(14, 4);
        grid.moveCursor(20, 11);
        grid.print(hexOf(*key) + "       ");
        grid.setColor(7, 0);
        grid.moveCursor(21, 7);
        grid.print(std::to_string(count));
        grid.moveCursor(22, 5);
      }
      platform->present(grid);
    }
  } catch (const console::SignalStop& stop) {
    platform.reset();
    console::endProcessBySignal(stop.signal);
  }
}
