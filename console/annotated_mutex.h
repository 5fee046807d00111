#pragma once
// std::mutex with the attributes the thread-safety analysis needs (the standard library's own
// carries none), and the lock that holds it for a scope. A condition variable waits on
// `MutexLock::waitable()`; its predicate, a lambda, says REQUIRES(the mutex) to read what the
// mutex guards.

#include <mutex>

#include "console/thread_annotations.h"

namespace console {

class CAPABILITY("mutex") Mutex {
 public:
  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  std::mutex& native() { return mutex_; }

 private:
  std::mutex mutex_;
};

class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.native()) {}
  ~MutexLock() RELEASE() = default;
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  // Let go for a while and taken again, as a loop that works without the lock does.
  void unlock() RELEASE() { lock_.unlock(); }
  void lock() ACQUIRE() { lock_.lock(); }

  // For std::condition_variable: it lets the mutex go while it waits and holds it again
  // when it returns, so the analysis may take it as held throughout.
  std::unique_lock<std::mutex>& waitable() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};

}  // namespace console
