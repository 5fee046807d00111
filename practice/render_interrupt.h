#pragma once
// While a render writes its temporary file, SIGINT, SIGTERM and SIGHUP remove that file
// before they end the process (by the signal itself, so a calling shell sees it). One at a
// time: the handlers need process-wide state.

#include <string>

namespace practice {

class RemoveOnSignal {
 public:
  explicit RemoveOnSignal(const std::string& path);
  ~RemoveOnSignal();  // the previous handlers again
  RemoveOnSignal(const RemoveOnSignal&) = delete;
  RemoveOnSignal& operator=(const RemoveOnSignal&) = delete;
};

}  // namespace practice
