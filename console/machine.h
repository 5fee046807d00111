#pragma once
// The machine both programs run on: screen and keyboard, tone generator, printer, files,
// directory listing, the seconds timer event, the clock and random numbers. The programs
// talk to the outside world only through this object. The platform underneath is either
// the real one (terminal, sound card) or the scripted one of the tests.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "console/device_error.h"
#include "console/files.h"
#include "console/keys.h"
#include "console/platform.h"
#include "console/printer_spool.h"
#include "console/random_source.h"
#include "console/screen_grid.h"
#include "console/timer_event.h"
#include "console/tone_queue.h"

namespace console {

class Machine {
 public:
  explicit Machine(Platform& platform);

  // Screen. "Clear the screen" is clearWindow() on a window of the whole screen.
  void setScreen() { grid_.setScreen(); }
  void setColor(int foreground, int background) { grid_.setColor(foreground, background); }
  void clearWindow() { grid_.clearWindow(); }
  void clearScreen() { grid_.clearScreen(); }
  void setWindow(int top, int bottom) { grid_.setWindow(top, bottom); }
  void resetWindow() { grid_.resetWindow(); }
  void moveCursor(int row, int column) { grid_.moveCursor(row, column); }
  void print(std::string_view text, Ending ending = Ending::None) { grid_.print(text, ending); }
  void printAt(int row, int column, std::string_view text, Ending ending = Ending::None) {
    grid_.moveCursor(row, column);
    grid_.print(text, ending);
  }
  // " 22 ": a blank or minus sign, the digits, a blank.
  void printNumber(long long value, Ending ending = Ending::None);
  // "#####" or "###.#".
  void printFormatted(const std::string& pattern, double value, Ending ending = Ending::None);
  void setCursorVisible(bool visible) { grid_.setCursorVisible(visible); }
  const ScreenGrid& screen() const { return grid_; }
  int cursorRow() const { return grid_.cursorRow(); }
  int cursorColumn() const { return grid_.cursorColumn(); }

  // Keyboard. pollKey returns at once (empty when no key waits); waitKey waits for one.
  // Neither echoes nor upper-cases.
  KeyString pollKey();
  KeyString waitKey();
  // Writes the prompt, "? ", and reads an edited line; blanks around it removed. A line with
  // a comma is asked again after "Redo from start".
  std::string readLine(std::string_view prompt);
  // Writes the prompt and returns the line exactly as typed.
  std::string readRawLine(std::string_view prompt);
  // Lists the working directory at the cursor: path, cells, free space.
  void listDirectory(const std::string& pattern);

  // Tone generator: waits (servicing the timer) until the queue takes the tone, then queues
  // it. Frequency 37 to 32767 Hz (32767 is a rest); duration in ticks, 0 stops the sound.
  void sound(int frequency, float ticks);
  // The code sender's tones between these two make one character: stopped (Ctrl-Z) in the
  // middle of it, the program sends it again whole when it goes on.
  void beginCharacter() { tones_.beginCharacter(); }
  void endCharacter() { tones_.endCharacter(); }
  // Whether a key waits for the tones that follow (see ToneUrgency).
  void setToneUrgency(ToneUrgency urgency) {
    platform_.toneSink().setUrgency(urgency);
    tones_.setGrace(platform_.toneGrace(urgency));
  }
  SoundSilences soundSilences() { return platform_.toneSink().silences(); }
  // When the last tone queued that sounds ends, on the machine clock (see now()).
  double lastMarkEnd() const { return tones_.lastMarkEnd(); }
  // The machine clock, in seconds.
  double now() { return platform_.now(); }
  // Band conditions for a practice run: from now until endBandConditions, after the last
  // queued tone has sounded (see ToneSink::startBand).
  void startBandConditions(const ReceiverFactory& make) {
    platform_.toneSink().startBand(make, platform_.now());
  }
  void endBandConditions() { platform_.toneSink().endBand(std::max(platform_.now(), tones_.endsAt())); }

  void printOnPrinter(std::string_view text, Ending ending = Ending::None) { printer_.print(text, ending); }
  PrinterSpool& printer() { return printer_; }
  Files& files() { return files_; }
  const std::filesystem::path& workingDirectory() const { return files_.workingDirectory(); }

  // The seconds timer event.
  void armTimer(long long seconds, std::function<void()> handler);
  void disarmTimer() { timer_.disarm(); }
  void timerOn() { timer_.on(platform_.now()); }
  void timerOff() { timer_.off(platform_.now()); }
  void timerSuspend() { timer_.suspend(platform_.now()); }
  const TimerEvent& timer() const { return timer_; }

  std::string timeOfDay() { return platform_.timeOfDay(); }
  void randomize(uint32_t seed) { random_.randomize(seed); }
  float random() { return random_.random(); }

  // Draws the screen now; the machine otherwise draws before every wait.
  void refresh();
  // Draws the screen unless it was drawn moments ago: the progress of a long step that never
  // waits, as often as the eye can follow and no more.
  void refreshThrottled() { presentIfChanged(true); }

 private:
  std::string readEditedLine();
  // Waits until `deadline`, running the timer handler when its time comes.
  void waitUntil(double deadline, bool wakeOnKey);
  void presentIfChanged(bool throttled);

  Platform& platform_;
  ScreenGrid grid_;
  Files files_;
  PrinterSpool printer_;
  TimerEvent timer_;
  void resendAfterStop();

  ToneQueue tones_;
  RandomSource random_;
  uint64_t presentedVersion_ = UINT64_MAX;
  double presentedAt_ = -1;
};

}  // namespace console
