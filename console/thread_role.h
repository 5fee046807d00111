#pragma once
// A thread's role as the thread-safety analysis sees it: what only one thread may touch is
// GUARDED_BY its role, the functions that run only on it say REQUIRES(the role), and the
// thread takes the role once, where it starts (`assume`). Nothing happens at run time.

#include "console/thread_annotations.h"

namespace console {

class CAPABILITY("role") ThreadRole {
 public:
  void assume() const ASSERT_CAPABILITY(this) {}
};

}  // namespace console
