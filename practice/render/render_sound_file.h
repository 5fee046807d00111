#pragma once
// The sound file a render writes, through libsndfile (the only file that includes it). The
// samples go to a hidden temporary beside the final name, which is renamed over it once the
// file is complete: a failure or a stop signal never leaves half a file under that name.

#include <array>
#include <cstddef>
#include <optional>
#include <string>

#include "practice/render/render_interrupt.h"

struct sf_private_tag;  // libsndfile's SNDFILE

namespace practice {

enum class SoundFormat { Wav, Flac, Ogg, Mp3 };

// The format that a file name's extension asks for (in any case); nothing for another one.
std::optional<SoundFormat> soundFormatFor(const std::string& name);
// Why the installed libsndfile cannot write `format` at `rate` Hz; empty when it can.
std::string soundFormatProblem(SoundFormat format, int rate);

class SoundFileWriter {
 public:
  // Creates the temporary. Throws DeviceError whose `where` is `target`.
  SoundFileWriter(const std::string& target, SoundFormat format, int rate);
  ~SoundFileWriter();  // a file that was not committed is removed
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Mono samples of -1 to 1. Throws DeviceError.
  void write(const float* samples, std::size_t frames);
  // Finishes the file and gives it its final name. Throws DeviceError.
  void commit();

 private:
  [[noreturn]] void fail(const std::string& message) const;
  void discard();

  std::string shownName_;  // as the user gave it
  std::string target_;     // the file it names
  std::string tempPath_;
  int fd_ = -1;
  sf_private_tag* file_ = nullptr;
  bool pcm16_ = false;  // written as 16-bit samples
  static constexpr std::size_t kShortBlock = 4096;
  std::array<short, kShortBlock> shorts_{};
  std::optional<RemoveOnSignal> removeOnSignal_;
};

}  // namespace practice
