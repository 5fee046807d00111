#include "practice/command_line.h"

#include "practice/progress/progress_command.h"
#include "practice/render/render_command.h"
#include "practice/setup.h"
#include "practice/start_practice.h"

namespace practice {

console::ProgramIdentity practiceIdentity() {
  const Setup defaults = defaultSetup();
  return {
      .name = "ditdah1",
      .summary = "Morse code practice program: learn to receive Morse code by ear.",
      .about = {"Without arguments ditdah1 opens its menus full-screen on the terminal (80 x 25",
                "or larger); every choice there is a single key. Setup files, text input and",
                "output files and the printer file LPT1.PRN are in the working directory."},
      .screenVersion = defaults.programVersion,
      .screenDate = defaults.releaseDate,
      .screenVersionOf = "the screens and of the setup file format (setup files carry it)",
  };
}

// One row per option; --help lists them in this order.
std::vector<console::CommandOption> practiceOptions() {
  std::vector<console::CommandOption> options = {
      {.name = "--render",
       .arguments = "OUTPUT [--setup FILE] [--rate HZ] [INPUT]",
       .help = "write INPUT (standard input when \"-\" or left out) as Morse\n"
               "in the sound file OUTPUT, with the timing and tone of a practice\n"
               "run; the format follows OUTPUT's extension: .wav, .flac, .ogg or\n"
               ".mp3. --setup FILE takes the rates and tone of setup file FILE\n"
               "(else the defaults); --rate HZ the sample rate, 8000 to 192000\n"
               "(default 48000)",
       .run = [](std::span<const std::string> arguments, std::ostream&,
                 std::ostream& err) { return renderCommand(arguments, err); }},
  };
  // What ditdah remembers: --progress, and --weak, which starts the program itself.
  for (auto& option : progress::progressOptions([](std::function<void(Setup&)> changes) {
         startPractice(
             [&changes](PracticeProgram& program) { program.setStartUpChanges(std::move(changes)); });
       })) {
    options.push_back(std::move(option));
  }
  return options;
}

}  // namespace practice
