/*
 * Settles whether the output's format can carry the sample rate before runRender starts, so that
 * refusal costs no rendering.
 */
#include "practice/render/render_command.h"

#include <cstdio>
#include <ostream>

#include "practice/render/render_sound_file.h"

namespace practice {

std::string printableName(const std::string& name) {
  std::string shown = name;
  for (char& ch : shown) {
    // As unsigned, the bytes of UTF-8 letters are 128 or more and pass unchanged; a signed char
    // would make them negative, hence below 32.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) ch = '?';
  }
  return shown;
}

int renderCommand(const RenderOptions& options, std::ostream& err) {
  if (const std::string problem = soundFormatProblem(*soundFormatFor(options.output), options.sampleRate);
      !problem.empty()) {
    err << "ditdah1: " << problem << "; try 'ditdah1 --help'\n";
    return 2;
  }
  return runRender(options);
}

}  // namespace practice
