#pragma once
// A failing file or device operation. `message` is the text the user sees ("File not found",
// "Disk full", ...); `where` names the operation, for the stop screen's reference.

#include <stdexcept>
#include <string>

namespace console {

class DeviceError : public std::runtime_error {
 public:
  DeviceError(std::string message, std::string where)
      : std::runtime_error(message), message_(std::move(message)), where_(std::move(where)) {}
  const std::string& message() const { return message_; }
  const std::string& where() const { return where_; }

 private:
  std::string message_;
  std::string where_;
};

// Ends the program with an exit status once the stack has unwound (files closed).
struct ProgramExit {
  int status = 0;
};

inline const char* const kIllegalFunctionCall = "Illegal function call";
inline const char* const kInputPastEnd = "Input past end of file";
inline const char* const kBadFileName = "Bad file name";

// The user's text for an errno value.
std::string errnoMessage(int error);

}  // namespace console
