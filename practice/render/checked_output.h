#pragma once
// The render's output file as a sequence of positioned writes, each checked: the first failed
// write is kept (its errno) and every write after it is refused, so a full disk is seen
// whatever the encoder above it does with the failure. Writes that follow each other are
// gathered into blocks of 64 KiB: an encoder writes a few hundred bytes at a time.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace practice {

class CheckedOutput {
 public:
  explicit CheckedOutput(int fd) : fd_(fd) {}

  // All of `bytes` at the current position; false once a write has failed (this one, or an
  // earlier one whose block reached the disk only now).
  bool write(const void* bytes, std::size_t size);
  // Hands the gathered block to the disk; false once a write has failed.
  bool flush();
  // Reads at the current position; the count read, -1 on a failure.
  std::int64_t read(void* into, std::size_t size);
  void seek(std::uint64_t position) { position_ = position; }
  std::uint64_t position() const { return position_; }
  std::uint64_t length() const { return length_; }
  int error() const { return error_; }  // errno of the first failed write, else 0

 private:
  int fd_;
  std::vector<unsigned char> block_;  // gathered bytes, which belong at blockStart_
  std::uint64_t blockStart_ = 0;
  std::uint64_t position_ = 0;
  std::uint64_t length_ = 0;
  int error_ = 0;
};

}  // namespace practice
