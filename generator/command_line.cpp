/*
 * Supplies the fixed texts from which main answers command-line requests before it opens the
 * terminal. Version and date come from GeneratorProgram's constants, which GENDEFAULTS also copies
 * for the screens, so one change there reaches both.
 */
#include "generator/command_line.h"

#include "generator/generator_program.h"

namespace generator {

console::ProgramIdentity generatorIdentity() {
  return {
      .name = "ditdah2",
      .summary = "QSO practice file generator: practice texts for Morse code receiving.",
      .about = {"Without arguments ditdah2 opens its menu full-screen on the terminal (80 x 25",
                "or larger). Key G writes QSO-1.TXT to QSO-20.TXT, twenty random amateur-radio",
                "QSO texts, and QSO-21.TXT, all of them joined, into the working directory."},
      .screenVersion = GeneratorProgram::kProgramVersion,
      .screenDate = GeneratorProgram::kReleaseDate,
      .screenVersionOf = "the screens",
      .usage = {},
  };
}

}  // namespace generator
