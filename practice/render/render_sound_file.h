#pragma once
// The sound file a render writes, through libsndfile: WAV (RF64 past 4 GiB), FLAC, Ogg Vorbis or
// MP3. The samples go to the unnamed work file of a
// save beside the final name, which it takes once the file is complete: a failure, a stop
// signal or a kill never leaves half a file under that name, nor any file beside it. Every
// write is checked here, as libsndfile's MP3 path does not report a full disk.

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "console/work_file.h"
#include "practice/render/checked_output.h"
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
  // Creates the work file. Throws DeviceError whose `where` is `target`.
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
  [[noreturn]] void failWriting(const std::string& libraryMessage);
  void openWorkFile(const std::string& folder, mode_t mode);
  void discard();

  std::string shownName_;  // as the user gave it
  std::string target_;     // the file it names
  bool replacing_ = false;
  console::WorkFile work_;
  std::optional<CheckedOutput> out_;
  sf_private_tag* file_ = nullptr;
  bool pcm16_ = false;  // written as 16-bit samples
  static constexpr std::size_t kShortBlock = 4096;
  std::array<short, kShortBlock> shorts_{};
  std::optional<RemoveOnSignal> removeOnSignal_;
};

}  // namespace practice
