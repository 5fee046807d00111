#pragma once
// What differs between the real machine and the scripted one: the clock, the keyboard, the
// display of the screen grid, the tone sink, the time of day and the working directory.
// Everything else of the machine is shared code on top of this.

#include <filesystem>
#include <limits>
#include <optional>
#include <string>

#include "console/control_flow.h"
#include "console/keys.h"
#include "console/screen_grid.h"
#include "console/tone_sink.h"

namespace console {

inline constexpr double kForever = std::numeric_limits<double>::infinity();

// Thrown out of a platform call when SIGINT, SIGTERM or SIGHUP arrived: the program unwinds
// (files close) and main restores the terminal and ends by the signal itself (a shell sees
// 128 + signal). A terminal that went away counts as SIGHUP.
struct SignalStop : ControlFlow {
  explicit SignalStop(int stopSignal) : signal(stopSignal) {}
  int signal;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Seconds on a steady clock.
  virtual double now() = 0;
  // The next key if one is waiting, else nothing. Never blocks. Resize, mouse and focus
  // events are handled inside and are never keys.
  virtual std::optional<KeyString> readKey() = 0;
  // Blocks until `deadline` (seconds on now()'s clock) or, with wakeOnKey, until a key
  // waits. Never spins. May return early; callers check the time and loop.
  virtual void waitUntil(double deadline, bool wakeOnKey) = 0;
  // Whether a typed line is being read: every key is then taken as it comes, so the keys
  // waiting may be a whole pasted line rather than a keyboard buffer's worth.
  virtual void setLineEntry(bool /*reading*/) {}
  // Called when the program polls the keyboard without waiting, once per poll.
  virtual void pollWithoutWait() {}
  // Brings the display up to date with the grid.
  virtual void present(const ScreenGrid& grid) = 0;
  virtual ToneSink& toneSink() = 0;
  // "HH:MM:SS" of the local time.
  virtual std::string timeOfDay() = 0;
  // The directory that relative file names start from.
  virtual std::filesystem::path workingDirectory() = 0;
  // The moment this process was stopped (Ctrl-Z), once, after it has been continued; the
  // sound was stopped at that moment.
  virtual std::optional<double> takeResumed() { return std::nullopt; }
  // A tone queued this little after the previous one ended still joins it seamlessly, in a
  // stream of that urgency (see ToneUrgency).
  virtual double toneGrace(ToneUrgency) const { return 0; }
  // One line to print once the terminal is restored (what the run had to do without), or
  // empty.
  virtual std::string afterEndNote() const { return {}; }
};

}  // namespace console
