// Placeholder until the terminal front end lands: refuses to start.
#include "console/real/real_platform.h"

namespace console {
std::unique_ptr<Platform> openRealPlatform(std::string& error) {
  error = "the terminal front end is not built yet";
  return nullptr;
}
}  // namespace console
