#pragma once
// ditdah1 --render OUTPUT [--setup FILE] [--rate HZ] [CONDITIONS] [INPUT]: a text as a sound file, with the
// Morse, timing and tone of a live practice run from that text. Needs no terminal and no
// sound device. Exit status 0 when the file was written, 1 when it could not be (nothing is
// left under its name), 2 for a command line it cannot follow.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "practice/band_choice.h"

namespace practice {

struct RenderOptions {
  std::string output;
  std::string setupFile;  // empty: the built-in defaults
  int sampleRate = 48000;
  std::string input = "-";  // "-": standard input
  BandChoice band;          // the conditions the signal is heard in; none by default
};

inline constexpr int kLowestRenderRate = 8000;
inline constexpr int kHighestRenderRate = 192000;
// Where the first tone starts in the file, so no player clips its beginning.
inline constexpr double kRenderLeadIn = 0.1;

// Runs a render; messages go to stderr. Returns the exit status.
int runRender(const RenderOptions& options);

// The whole command, once the command line gave its options (practice/command_line.cpp):
// a format the installed library cannot write at the rate goes to `err` with status 2.
int renderCommand(const RenderOptions& options, std::ostream& err);

}  // namespace practice
