#include "practice/render/checked_output.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace practice {

bool CheckedOutput::write(const void* bytes, std::size_t size) {
  if (error_ != 0) return false;
  const auto* from = static_cast<const unsigned char*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    const ssize_t put = ::pwrite(fd_, from + done, size - done, static_cast<off_t>(position_));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) {
      error_ = put < 0 ? errno : ENOSPC;  // a write that takes nothing: the disk is full
      return false;
    }
    done += static_cast<std::size_t>(put);
    position_ += static_cast<std::uint64_t>(put);
    length_ = std::max(length_, position_);
  }
  return true;
}

std::int64_t CheckedOutput::read(void* into, std::size_t size) {
  for (;;) {
    const ssize_t got = ::pread(fd_, into, size, static_cast<off_t>(position_));
    if (got < 0 && errno == EINTR) continue;
    if (got > 0) position_ += static_cast<std::uint64_t>(got);
    return got;
  }
}

}  // namespace practice
