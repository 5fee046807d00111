/*
 * Checks that the output's format can be written at the chosen rate before any rendering starts,
 * then passes on runRender's exit status.
 */
#include "practice/render/render_command.h"

#include <cstdio>
#include <ostream>

#include "practice/render/render_sound_file.h"

namespace practice {

int renderCommand(const RenderOptions& options, std::ostream& err) {
  if (const std::string problem = soundFormatProblem(*soundFormatFor(options.output), options.sampleRate);
      !problem.empty()) {
    err << "ditdah1: " << problem << "; try 'ditdah1 --help'\n";
    return 2;
  }
  return runRender(options);
}

}  // namespace practice
