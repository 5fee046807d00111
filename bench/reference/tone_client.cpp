// The reference for key-to-tone figures: a libpulse client that keeps a 5 ms stream open,
// writing silence, and starts a 50 ms tone at the next write after each byte on stdin. What
// it takes from the byte to the tone in a capture is the capture's own delay plus about 5 ms.
#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "triggered_tone.h"

int main() {
  constexpr int kRate = 48000;
  constexpr int kChunk = kRate / 1000;  // 1 ms per write
  const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(kRate / 200 * sizeof(float));
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = static_cast<std::uint32_t>(kChunk * sizeof(float));
  attr.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "reference", PA_STREAM_PLAYBACK, nullptr, "tone", &sampleFormat,
                                    nullptr, &attr, &error);
  if (stream == nullptr) {
    std::fprintf(stderr, "reference: %s\n", pa_strerror(error));
    return 1;
  }
  TriggeredTone tone(kRate);
  while (tone.next()) {
    const std::vector<float>& block = tone.block();
    if (pa_simple_write(stream, block.data(), block.size() * sizeof(float), &error) < 0) break;
  }
  pa_simple_free(stream);
  return 0;
}
