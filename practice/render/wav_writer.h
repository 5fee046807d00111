#pragma once
// Mono 16-bit PCM as a WAV file, or as RF64 where a WAV's 32-bit sizes could not hold it. The
// header is written first with room for RF64's size chunk (a JUNK chunk in a plain WAV) and
// filled in at the end, when the length is known, so the choice costs no second pass.

#include <cstddef>
#include <cstdint>

#include "practice/render/checked_output.h"

namespace practice {

// The largest file a plain WAV can describe: its RIFF size counts all but the first 8 bytes.
inline constexpr std::uint64_t kLargestPlainWav = std::uint64_t{0xFFFFFFFF} + 8;

class WavWriter {
 public:
  // `largestPlainWav`: above it the file becomes RF64 (the tests use a small one).
  WavWriter(CheckedOutput& out, int rate, std::uint64_t largestPlainWav = kLargestPlainWav);
  void write(const short* samples, std::size_t frames);
  // Writes the header for the samples written; true when the file is RF64.
  bool finish();

 private:
  void writeHeader(bool rf64);

  CheckedOutput& out_;
  int rate_;
  std::uint64_t largestPlainWav_;
  std::uint64_t dataBytes_ = 0;
};

}  // namespace practice
