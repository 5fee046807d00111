#pragma once
// Another program on the same sound server, as chat, browser and game sounds are: a pa_simple
// stream with a 5 ms target length, written a millisecond of silence at a time on its own
// thread until it is destroyed. On a sink that rewinds, it makes the server rewind every
// stream beside it again and again.

#include <atomic>
#include <string>
#include <thread>

namespace console::testing {

class ShortBufferClient {
 public:
  ShortBufferClient() = default;
  ~ShortBufferClient();
  ShortBufferClient(const ShortBufferClient&) = delete;
  ShortBufferClient& operator=(const ShortBufferClient&) = delete;

  // Connects to the server PULSE_SERVER names; false with the reason when it cannot.
  bool start(std::string& why);

 private:
  std::atomic<bool> stop_{false};
  std::thread writer_;
};

}  // namespace console::testing
