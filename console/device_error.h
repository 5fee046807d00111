#pragma once
// A failing file or device operation. `message` is the text the user sees ("File not found",
// "Disk full", ...); `where` names the operation, for the stop screen's reference; `detail`
// names the file as the user did and what was being done with it ("while writing the output
// text file SUB"), for the line under the message.

#include <stdexcept>
#include <string>

#include "console/control_flow.h"

namespace console {

class DeviceError : public std::runtime_error {
 public:
  DeviceError(std::string message, std::string where, std::string detail = {})
      : std::runtime_error(message),
        message_(std::move(message)),
        where_(std::move(where)),
        detail_(std::move(detail)) {}
  const std::string& message() const { return message_; }
  const std::string& where() const { return where_; }
  const std::string& detail() const { return detail_; }

 private:
  std::string message_;
  std::string where_;
  std::string detail_;
};

// Ends the program with an exit status once the stack has unwound (files closed).
struct ProgramExit : ControlFlow {
  explicit ProgramExit(int exitStatus) : status(exitStatus) {}
  int status;
};

inline const char* const kIllegalFunctionCall = "Illegal function call";
inline const char* const kInputPastEnd = "Input past end of file";
inline const char* const kBadFileName = "Bad file name";

// The user's text for an errno value.
std::string errnoMessage(int error);

}  // namespace console
