/*
 * Opens a playback stream with a very short buffer and keeps it fed with silence from a thread.
 * start() connects on the caller's thread, so errors are returned directly, and then hands the
 * stream to the writer, which frees it.
 */
#include "short_buffer_client.h"

#include <pulse/error.h>
#include <pulse/simple.h>

#include <cstdint>
#include <vector>

namespace console::testing {

bool ShortBufferClient::start(std::string& why) {
  constexpr std::uint32_t kRate = 48000;
  const pa_sample_spec format{PA_SAMPLE_FLOAT32NE, kRate, 1};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  // 48000 / 200 is 240 samples, or 960 bytes for 5 ms; fields set to -1 leave the choice to the
  // server.
  attr.tlength = kRate / 200 * sizeof(float);
  attr.prebuf = static_cast<std::uint32_t>(-1);
  attr.minreq = kRate / 1000 * sizeof(float);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  int error = 0;
  pa_simple* stream = pa_simple_new(nullptr, "other program", PA_STREAM_PLAYBACK, nullptr, "chat", &format,
                                    nullptr, &attr, &error);
  if (stream == nullptr) {
    why = pa_strerror(error);
    return false;
  }
  writer_ = std::thread([this, stream] {
    const std::vector<float> block(kRate / 1000, 0.0f);
    int ignored = 0;
    // The blocking write paces this loop, so it needs no sleep; a failed write ends it as well.
    while (!stop_.load() &&
           pa_simple_write(stream, block.data(), block.size() * sizeof(float), &ignored) == 0) {
    }
    pa_simple_free(stream);
  });
  return true;
}

ShortBufferClient::~ShortBufferClient() {
  stop_.store(true);
  // After a failed start() there is no thread, and joining one would throw.
  if (writer_.joinable()) writer_.join();
}

}  // namespace console::testing
