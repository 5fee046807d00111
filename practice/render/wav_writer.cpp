/*
 * Keeps an 80-byte header in front of a stream of 16-bit samples and settles its sizes last. The
 * constructor puts down a provisional header, write() appends samples and counts their bytes, and
 * finish() rewrites the header from that count, so it belongs after the last write(). The caller
 * learns of failed output from the CheckedOutput's error().
 */
#include "practice/render/wav_writer.h"

#include <array>
#include <cstring>

namespace practice {

namespace {

constexpr std::size_t kHeaderSize = 80;  // RIFF 12, JUNK or ds64 36, fmt 24, data 8
constexpr std::uint32_t kUnknown32 = 0xFFFFFFFF;

// Numbers go in low byte first: u16(16) stores 16, then 0. The fields put in must add up to
// exactly kHeaderSize.
class HeaderBytes {
 public:
  void text(const char (&four)[5]) { put(four, 4); }
  void u16(std::uint16_t value) { little(value, 2); }
  void u32(std::uint32_t value) { little(value, 4); }
  void u64(std::uint64_t value) { little(value, 8); }
  const std::array<unsigned char, kHeaderSize>& bytes() const { return bytes_; }

 private:
  void put(const void* from, std::size_t size) {
    std::memcpy(bytes_.data() + at_, from, size);
    at_ += size;
  }
  void little(std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes_[at_++] = static_cast<unsigned char>(value >> (8 * i));
  }

  std::array<unsigned char, kHeaderSize> bytes_{};
  std::size_t at_ = 0;
};

}  // namespace

WavWriter::WavWriter(CheckedOutput& out, int rate, std::uint64_t largestPlainWav)
    : out_(out), rate_(rate), largestPlainWav_(largestPlainWav) {
  writeHeader(false);
}

void WavWriter::write(const short* samples, std::size_t frames) {
  static_assert(sizeof(short) == 2);
  // Little-endian on every machine the program is built for, as WAV wants.
  out_.write(samples, frames * 2);
  dataBytes_ += std::uint64_t{frames} * 2;
}

bool WavWriter::finish() {
  // At the default limit, 4294967222 data bytes still fit a plain WAV; one more sample makes
  // riffSize 4294967296, too large for 32 bits.
  const bool rf64 = kHeaderSize + dataBytes_ > largestPlainWav_;
  writeHeader(rf64);
  return rf64;
}

void WavWriter::writeHeader(bool rf64) {
  const std::uint64_t riffSize = kHeaderSize - 8 + dataBytes_;
  HeaderBytes h;
  h.text(rf64 ? "RF64" : "RIFF");
  h.u32(rf64 ? kUnknown32 : static_cast<std::uint32_t>(riffSize));
  h.text("WAVE");
  h.text(rf64 ? "ds64" : "JUNK");
  h.u32(28);
  h.u64(rf64 ? riffSize : 0);
  h.u64(rf64 ? dataBytes_ : 0);
  h.u64(rf64 ? dataBytes_ / 2 : 0);  // the sample frames
  h.u32(0);                          // no table of further sizes
  h.text("fmt ");
  h.u32(16);
  h.u16(1);  // PCM
  h.u16(1);  // mono
  h.u32(static_cast<std::uint32_t>(rate_));
  h.u32(static_cast<std::uint32_t>(rate_) * 2);
  h.u16(2);
  h.u16(16);
  h.text("data");
  h.u32(rf64 ? kUnknown32 : static_cast<std::uint32_t>(dataBytes_));
  const std::uint64_t end = out_.position();
  out_.seek(0);
  out_.write(h.bytes().data(), kHeaderSize);
  // The constructor's call starts at position 0 and skips to 80, where the samples begin; finish()
  // goes back to the end of the data.
  out_.seek(end < kHeaderSize ? kHeaderSize : end);
}

}  // namespace practice
