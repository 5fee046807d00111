#include "practice/progress/report_style.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

namespace practice::progress {

namespace {
std::string capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return {};
  return value;
}

std::string foreground(const std::string& setaf, int colour) {
  if (setaf.empty()) return {};
  const char* text = tiparm(setaf.c_str(), colour);
  return text ? text : "";
}
}  // namespace

ReportStyle styleFor(int fd) {
  ReportStyle style;
  std::setlocale(LC_CTYPE, "");
  style.blocks = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  const ReportStyle plain = style;
  if (!isatty(fd)) return plain;
  int error = 0;
  if (setupterm(nullptr, fd, &error) != OK) return plain;
  const std::string setaf = capability("setaf");
  style.reset = capability("sgr0");
  if (style.reset.empty()) return plain;
  style.heading = capability("bold");
  style.good = foreground(setaf, COLOR_GREEN);
  style.fair = foreground(setaf, COLOR_YELLOW);
  style.poor = foreground(setaf, COLOR_RED);
  return style;
}

}  // namespace practice::progress
