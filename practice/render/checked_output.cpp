/*
 * Gathers adjoining writes in a block that remembers its own file offset, and sends it out when it
 * is full, when the position has jumped, or before a read. The first error stays, and later writes
 * fail on it.
 */
#include "practice/render/checked_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace practice {

namespace {
constexpr std::size_t kBlockSize = std::size_t{64} * 1024;
}  // namespace

bool CheckedOutput::write(const void* bytes, std::size_t size) {
  if (error_ != 0) return false;
  // After 100 bytes at 0, a seek to 4 leaves the position off the block's end, so those 100 go out
  // before a new block starts at 4.
  if (!block_.empty() && position_ != blockStart_ + block_.size() && !flush()) return false;
  if (block_.empty()) blockStart_ = position_;
  const auto* from = static_cast<const unsigned char*>(bytes);
  block_.insert(block_.end(), from, from + size);
  position_ += size;
  length_ = std::max(length_, position_);
  return block_.size() < kBlockSize || flush();
}

bool CheckedOutput::flush() {
  std::size_t done = 0;
  while (error_ == 0 && done < block_.size()) {
    const ssize_t put =
        ::pwrite(fd_, block_.data() + done, block_.size() - done, static_cast<off_t>(blockStart_ + done));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error_ = put < 0 ? errno : ENOSPC;  // a write that takes nothing: the disk is full
      break;
    }
    // pwrite may take only part of the block; the loop goes on from there.
    done += static_cast<std::size_t>(put);
  }
  block_.clear();
  return error_ == 0;
}

std::int64_t CheckedOutput::read(void* into, std::size_t size) {
  flush();  // what was written is read back as written
  for (;;) {
    const ssize_t got = ::pread(fd_, into, size, static_cast<off_t>(position_));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) position_ += static_cast<std::uint64_t>(got);
    return got;
  }
}

}  // namespace practice
