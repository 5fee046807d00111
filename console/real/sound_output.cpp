#include "console/real/sound_output.h"

namespace console {
namespace {
// Placeholder until the PortAudio sink lands: keeps the timeline's pace through the
// machine's own waits and says that nothing was heard.
class SilentSink final : public ToneSink {
 public:
  void play(const ToneSegment&) override {}
  void stop(double) override {}
  std::string afterEndNote() const override { return "ditdah: ran without sound (no sound output built in)"; }
};
}  // namespace

std::unique_ptr<ToneSink> openSoundOutput() { return std::make_unique<SilentSink>(); }

}  // namespace console
