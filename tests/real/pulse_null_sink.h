#pragma once
// A private PulseAudio server with one null sink, started for a test and recorded through
// its monitor: it keeps real time like a sound card, so what is captured is what a listener
// would have heard, at the pace they would have heard it.

#include <sys/types.h>

#include <string>
#include <vector>

namespace console::testing {

class PulseNullSink {
 public:
  PulseNullSink() = default;
  ~PulseNullSink();
  PulseNullSink(const PulseNullSink&) = delete;
  PulseNullSink& operator=(const PulseNullSink&) = delete;

  // Starts the server and points this process's PulseAudio clients (and so ALSA's default
  // device) at it. False with the reason when it cannot run here. A sink that rewinds
  // behaves as a card's does when a client with a short buffer joins; the monitor's onsets
  // are then less exact.
  enum class Rewinds { No, Yes };
  bool start(std::string& why, Rewinds rewinds = Rewinds::No);
  // Records the sink's monitor as 48 kHz mono floats until stopRecording().
  bool startRecording(std::string& why);
  std::vector<float> stopRecording();
  // Freezes and thaws the server, as a sound device that stops answering would.
  void freeze();
  void thaw();
  // Ends the server (and any recording) at once, as a crash would; start() begins a new one.
  void kill();

  static constexpr double kRate = 48000;

 private:
  std::string dir_;
  std::string socket_;
  std::string recording_;
  pid_t server_ = -1;
  pid_t recorder_ = -1;
};

}  // namespace console::testing
