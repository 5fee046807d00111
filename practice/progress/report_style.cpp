#include "practice/progress/report_style.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace practice::progress {

namespace {
std::string capability(const char* name) {
  // tigetstr answers (char*)-1 for a name that is not a string capability.
  const char* value = tigetstr(name);
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1) return {};
  return value;
}

std::string foreground(const std::string& setaf, int colour) {
  if (setaf.empty()) return {};
  const char* text = tiparm(setaf.c_str(), colour);
  return text != nullptr ? text : "";
}
}  // namespace

ReportStyle styleFor(int fd) {
  ReportStyle style;
  std::setlocale(LC_CTYPE, "");
  style.blocks = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  int error = 0;
  // NO_COLOR (https://no-color.org): set and not empty, no colours and no other marks either.
  const char* noColour = std::getenv("NO_COLOR");
  if (noColour != nullptr && noColour[0] != '\0') return style;
  if (isatty(fd) == 0 || setupterm(nullptr, fd, &error) != OK) return style;
  const std::string reset = capability("sgr0");
  if (reset.empty()) return style;
  const std::string setaf = capability("setaf");
  style.reset = reset;
  style.heading = capability("bold");
  style.good = foreground(setaf, COLOR_GREEN);
  style.fair = foreground(setaf, COLOR_YELLOW);
  style.poor = foreground(setaf, COLOR_RED);
  return style;
}

}  // namespace practice::progress
