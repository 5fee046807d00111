#pragma once
// Where the tone generator's timeline goes: a sound card, a silent clock-paced sink, or a
// recorder in tests. Times are seconds on the machine's clock.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace console {

class BandProcessor;
// Builds a run's receiver (console/band/band_processor.h) for the sink's sample rate.
using ReceiverFactory = std::function<std::unique_ptr<BandProcessor>(double sampleRate)>;

inline constexpr int kRestFrequency = 32767;  // a tone at this frequency is a silent rest
inline constexpr double kTicksPerSecond = 18.2;

// How soon a tone must sound once it is asked for. Prompt: a key waits for its tone (the
// keyboard source, keyboard response, the tone menu's test); Relaxed: nothing waits, so the
// sink may keep more sound queued and wake less often.
enum class ToneUrgency { Prompt, Relaxed };

// How often the sound went silent against the user's wish after it had played (a lost
// device, a server gone), and why the last time. A run compares the count before and after.
struct SoundSilences {
  std::uint64_t count = 0;
  std::string lastReason;
};

struct ToneSegment {
  int frequency = 0;  // Hz; kRestFrequency is silence
  double start = 0;   // seconds on the machine clock
  double end = 0;     // start of the next segment when they join
};

class ToneSink {
 public:
  virtual ~ToneSink() = default;
  // Appends a segment. Segments come in order; one starts where the one before ended, or
  // later when the queue had run dry. The sink renders the timeline as given.
  virtual void play(const ToneSegment& segment) = 0;
  // Stops what sounds at time `at` (with a short fade, never a click) and drops the rest.
  virtual void stop(double at) = 0;
  // Waits, at most `timeoutSeconds`, until what was handed over (a stop's fade above all)
  // is in the device's own queue: this process may then stop (Ctrl-Z) without a click, the
  // device playing out what it holds.
  virtual void settle(double /*timeoutSeconds*/) {}
  // One line for stderr once the program has ended (for example that it ran without
  // sound, and why); empty when there is nothing to say.
  virtual std::string afterEndNote() const { return {}; }
  virtual SoundSilences silences() const { return {}; }
  // Takes effect from the next silence; never moves a tone that is already queued.
  virtual void setUrgency(ToneUrgency) {}
  // Band conditions for a practice run: from `at` until endBand's `at` (machine time) all that
  // sounds passes through the receiver `make` builds, the rests between the tones included,
  // so the sound keeps going for the whole run. A sink that cannot sound ignores them.
  virtual void startBand(const ReceiverFactory& /*make*/, double /*at*/) {}
  virtual void endBand(double /*at*/) {}
};

}  // namespace console
