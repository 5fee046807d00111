#pragma once
// The setup file being loaded: its items 1 and 2, which name the program and the version that
// wrote it, and the reader of the items that follow.

#include <optional>
#include <string>

#include "practice/setupfiles/setup_item_reader.h"

namespace practice {

struct SetupFileState {
  std::string fileIdentifier;
  std::string fileVersion;
  std::optional<SetupItemReader> setupReader;
};

}  // namespace practice
