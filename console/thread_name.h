#pragma once
// Names the calling thread as top -H, perf and gdb show it. A name holds at most 15 bytes.

#include <pthread.h>

#include <cstddef>

namespace console {

template <std::size_t N>
void nameThisThread(const char (&name)[N]) {
  static_assert(N <= 16, "a thread's name holds at most 15 bytes");
  pthread_setname_np(pthread_self(), name);
}

}  // namespace console
