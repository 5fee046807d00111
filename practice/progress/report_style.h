#pragma once
// How the report marks what matters: colours and bold from the terminal's own description
// (terminfo) when standard output is a terminal, nothing in a pipe or a file, nor where NO_COLOR
// is set.

#include <string>

namespace practice::progress {

struct ReportStyle {
  std::string heading;  // bold
  std::string good;     // green
  std::string fair;     // yellow
  std::string poor;     // red
  std::string reset;
  bool blocks = false;  // the sparkline in Unicode blocks (a UTF-8 locale), else in ASCII
};

// For output to `fd`: coloured only on a terminal whose description has the capabilities.
ReportStyle styleFor(int fd);

}  // namespace practice::progress
