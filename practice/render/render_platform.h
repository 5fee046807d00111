#pragma once
// The machine a render runs on: no terminal, no keys, no sound device. Its clock moves only
// when the program waits, straight to the moment it waits for, so the code sender queues its
// tones as fast as they can be rendered and on exactly the timeline of a live run. The tone
// sink renders that timeline with the live synthesizer and hands the samples on in blocks.

#include <array>
#include <cstddef>
#include <functional>
#include <memory>

#include "console/band/band_processor.h"
#include "console/platform.h"
#include "console/synthesizer.h"

namespace practice {

class RenderSink final : public console::ToneSink {
 public:
  using Output = std::function<void(const float* samples, std::size_t frames)>;
  // The first sample of the output carries the moment -`leadIn` on the machine clock.
  RenderSink(double sampleRate, double leadIn, Output output);

  void play(const console::ToneSegment& segment) override;
  void stop(double at) override { synth_.stop(at); }
  // Band conditions: everything handed on passes through `receiver` first, from the first
  // sample to a short tail after the last tone. Given before the first tone.
  void setReceiver(std::unique_ptr<console::BandProcessor> receiver) { receiver_ = std::move(receiver); }
  // Renders the rest of the timeline, to the end of the last segment, and hands it on.
  void finish();
  // Seconds of sound handed on so far.
  double renderedSeconds() const;

 private:
  void renderUntil(std::int64_t sample);
  void flush();

  console::Synthesizer synth_;
  std::unique_ptr<console::BandProcessor> receiver_;
  Output output_;
  double end_ = 0;  // end of the timeline so far
  static constexpr std::size_t kBlock = 4096;
  std::array<float, kBlock> block_{};
  std::size_t filled_ = 0;
};

class RenderPlatform final : public console::Platform {
 public:
  explicit RenderPlatform(console::ToneSink& sink) : sink_(sink) {}

  double now() override { return now_; }
  std::optional<console::KeyString> readKey() override { return std::nullopt; }
  void waitUntil(double deadline, bool wakeOnKey) override;
  void present(const console::ScreenGrid&) override {}
  console::ToneSink& toneSink() override { return sink_; }
  std::string timeOfDay() override { return "00:00:00"; }
  std::filesystem::path workingDirectory() override { return "."; }

 private:
  console::ToneSink& sink_;
  double now_ = 0;
};

}  // namespace practice
