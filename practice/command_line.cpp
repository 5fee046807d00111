#include "practice/command_line.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <set>
#include <stdexcept>

#include "console/device_error.h"
#include "console/glyphs.h"
#include "practice/interference_keyer.h"
#include "practice/option_files.h"
#include "practice/option_rules.h"
#include "practice/option_values.h"
#include "practice/progress/course_command.h"
#include "practice/progress/progress_command.h"
#include "practice/render/render_command.h"
#include "practice/render/render_sound_file.h"
#include "practice/setup.h"

namespace practice {

namespace {

// A text for the second station longer than this is surely not one.
constexpr std::size_t kLongestInterferenceText = std::size_t{16} * 1024 * 1024;

// What the options ask for, filled in by the rows of the table.
struct PracticeCommand {
  std::set<std::string> given;  // the options on the command line
  std::optional<std::string> renderOutput;
  RenderOptions render;
  bool setupGiven = false;
  bool rateGiven = false;
  std::string interferenceFile;
  bool progress = false;
  std::vector<std::string> progressArguments;  // --since and --chart, for the report
  std::string chartFile;
  std::optional<std::string> weak;  // --weak's N, "" when left out
  bool course = false;
  std::optional<std::string> courseOrder;
  std::string bandText;  // the band options as given, for the runs kept
};

// The band options as the user gave them, kept with every run: "noise -10, filter 500".
void keepBandText(std::vector<console::CommandOption>& rows, std::string& text) {
  static const std::set<std::string> kBandOptions = {"--noise", "--filter",   "--qsb",
                                                     "--qrm",   "--qrm-text", "--qrn"};
  for (console::CommandOption& row : rows) {
    if (!kBandOptions.contains(row.name)) continue;
    row.take = [take = std::move(row.take), name = row.name.substr(2), &text](const std::string& value) {
      std::string refusal = take(value);
      if (refusal.empty()) text += (text.empty() ? "" : ", ") + name + (value.empty() ? "" : " " + value);
      return refusal;
    };
  }
}

std::string inRange(const char* option, const char* what) { return std::string(option) + " takes " + what; }

// --qsb's MODEL: a named path, or a Doppler spread in Hz and a delay in ms.
std::optional<console::Fading> fadingModel(const std::string& text) {
  for (const auto& [name, path] : {std::pair{"quiet", console::kQuietPath},
                                   {"moderate", console::kModeratePath},
                                   {"disturbed", console::kDisturbedPath},
                                   {"flutter", console::kFlutterPath}}) {
    if (text == name) return path;
  }
  const auto [dopplerText, delayText] = splitAtColon(text);
  const auto doppler = numberWithin(dopplerText, 0.01, 20);
  const auto delay = delayText ? numberWithin(*delayText, 0, 10) : std::optional<double>(1);
  if (!doppler || !delay) return std::nullopt;
  return console::Fading{*doppler, *delay / 1000};
}

// One row per option; --help lists them in this order.
std::vector<console::CommandOption> optionTable(PracticeCommand& command) {
  BandChoice& band = command.render.band;
  console::BandConditions& conditions = band.conditions;
  std::vector<console::CommandOption> rows{
      {.name = "--render",
       .value = "OUTPUT",
       .help = "write INPUT (standard input when \"-\" or left out) as Morse\n"
               "in the sound file OUTPUT, with the timing and tone of a practice\n"
               "run; the format follows OUTPUT's extension: .wav, .flac, .ogg or\n"
               ".mp3",
       .take = [&](const std::string& value) -> std::string {
         if (value.empty()) return "--render needs the name of the sound file to write";
         command.renderOutput = value;
         return {};
       }},
      {.name = "--setup",
       .value = "FILE",
       .help = "with --render: the rates and tone of setup file FILE (else the\ndefaults)",
       .take = [&](const std::string& value) -> std::string {
         if (value.empty()) return "--setup needs the name of a setup file";
         command.render.setupFile = value;
         command.setupGiven = true;
         return {};
       }},
      {.name = "--rate",
       .value = "HZ",
       .help = "with --render: the sample rate, 8000 to 192000 (default 48000)",
       .take = [&](const std::string& value) -> std::string {
         const auto rate = wholeNumberWithin(value, kLowestRenderRate, kHighestRenderRate);
         if (!rate) return inRange("--rate", "a sample rate of 8000 to 192000 Hz");
         command.render.sampleRate = static_cast<int>(*rate);
         command.rateGiven = true;
         return {};
       }},
      {.name = "--noise",
       .value = "SNR",
       .help = "band noise: the signal SNR dB above the noise in 2500 Hz, as\n"
               "signal reports quote it, -20 to 40; a filter lets only its own\n"
               "width of it through: 500 Hz gives about 7 dB more, 250 Hz 10",
       .take = [&](const std::string& value) -> std::string {
         conditions.noiseSnrDb = numberWithin(value, -20, 40);
         if (!conditions.noiseSnrDb) return inRange("--noise", "a signal-to-noise ratio of -20 to 40 dB");
         return {};
       }},
      {.name = "--filter",
       .value = "HZ",
       .help = "the receiver's CW filter around the tone: 100 to 3000 Hz wide at\n"
               "-6 dB (default 500); narrower lets less noise and neighbour in",
       .take = [&](const std::string& value) -> std::string {
         conditions.filterWidthHz = numberWithin(value, 100, 3000);
         if (!conditions.filterWidthHz) return inRange("--filter", "a bandwidth of 100 to 3000 Hz");
         return {};
       }},
      {.name = "--qsb",
       .value = "MODEL",
       .help = "fading over an HF path of two rays: quiet, moderate, disturbed\n"
               "or flutter (Doppler spread 0.1, 0.5, 1 or 10 Hz), or\n"
               "DOPPLER[:DELAY], a spread of 0.01 to 20 Hz and the second ray\n"
               "DELAY ms late (0 to 10, default 1)",
       .take = [&](const std::string& value) -> std::string {
         conditions.fading = fadingModel(value);
         if (!conditions.fading) {
           return inRange("--qsb",
                          "quiet, moderate, disturbed, flutter or DOPPLER[:DELAY], a spread of 0.01 to "
                          "20 Hz and a delay of 0 to 10 ms");
         }
         return {};
       }},
      {.name = "--qrn",
       .value = "LEVEL",
       .help = "static crashes at random, about two a second, their peaks LEVEL\n"
               "dB (0 to 30) above the band noise of --noise",
       .take = [&](const std::string& value) -> std::string {
         conditions.staticLevelDb = numberWithin(value, 0, 30);
         if (!conditions.staticLevelDb) return inRange("--qrn", "a level of 0 to 30 dB above the noise");
         return {};
       }},
      {.name = "--qrm",
       .value = "LEVEL[:OFFSET]",
       .help = "a second station LEVEL dB (-30 to 10) against the signal,\n"
               "OFFSET Hz (50 to 1000, default 300) above its tone, sending\n"
               "random groups at a speed of its own",
       .take = [&](const std::string& value) -> std::string {
         const auto [levelText, offsetText] = splitAtColon(value);
         const auto level = numberWithin(levelText, -30, 10);
         const auto offset =
             offsetText ? wholeNumberWithin(*offsetText, 50, 1000) : std::optional<std::uint64_t>(300);
         if (!level || !offset) {
           return inRange("--qrm",
                          "LEVEL[:OFFSET], a level of -30 to 10 dB and an offset of 50 to 1000 whole Hz");
         }
         conditions.interference = console::Interference{*level, static_cast<double>(*offset)};
         return {};
       }},
      {.name = "--qrm-text",
       .value = "FILE",
       .help = "the second station sends the text of FILE (a ditdah2 QSO file\n"
               "makes a real neighbour) instead of random groups",
       .take = [&](const std::string& value) -> std::string {
         if (value.empty()) return "--qrm-text needs the name of a text file";
         command.interferenceFile = value;
         return {};
       }},
      {.name = "--progress",
       .value = "",
       .help = "print what the answers kept say: per character (weakest\n"
               "first) and per practice day, then exit",
       .take = [&](const std::string&) -> std::string {
         command.progress = true;
         return {};
       }},
      {.name = "--since",
       .value = "DAYS",
       .help = "with --progress: only the last DAYS days",
       .take = [&](const std::string& value) -> std::string {
         command.progressArguments.insert(command.progressArguments.end(), {"--since", value});
         return {};
       }},
      {.name = "--chart",
       .value = "FILE",
       .help = "with --progress: also draw them as FILE (.png, .svg or .pdf)",
       .take = [&](const std::string& value) -> std::string {
         command.progressArguments.insert(command.progressArguments.end(), {"--chart", value});
         command.chartFile = value;
         return {};
       }},
      {.name = "--weak",
       .value = "N",
       .help = "start with custom group 3 holding the N weakest characters\n"
               "(2 to 30, default 8), alone selected, keyboard response on",
       .take = [&](const std::string& value) -> std::string {
         command.weak = value;
         return {};
       },
       .valueOptional = true},
      {.name = "--course",
       .value = "",
       .help = "start with the lesson of the Koch course the answers kept have\n"
               "reached as custom group 3, alone selected, keyboard response on",
       .take = [&](const std::string&) -> std::string {
         command.course = true;
         return {};
       }},
      {.name = "--course-order",
       .value = "CHARS",
       .help = "with --course: the course adds the characters in this order\n"
               "(each of the Morse table at most once), kept for the next\n--course",
       .take = [&](const std::string& value) -> std::string {
         command.courseOrder = value;
         return {};
       }},
      {.name = "--seed",
       .value = "N",
       .help = "with --render: band conditions that repeat exactly for the same\n"
               "N (a practice run draws new ones each time)",
       .take = [&](const std::string& value) -> std::string {
         band.seed = wholeNumberWithin(value, 0, std::numeric_limits<std::uint64_t>::max());
         if (!band.seed) return inRange("--seed", "a whole number of 0 to 18446744073709551615");
         return {};
       }},
  };
  keepBandText(rows, command.bandText);
  return rows;
}

Mode modeOf(const PracticeCommand& command) {
  if (command.progress) return Mode::Progress;
  return command.renderOutput ? Mode::Render : Mode::Practice;
}

// A file an option names, refused before any work: "ditdah1: NAME: why" and status 1.
int refuseFile(std::ostream& err, const std::string& name, const std::string& why) {
  err << "ditdah1: " << console::printableName(name) << ": " << why << "\n";
  return 1;
}

console::CommandOutcome act(PracticeCommand& command, std::span<const std::string> operands,
                            std::ostream& out, std::ostream& err, PracticeStart& start) {
  const console::ProgramIdentity program = practiceIdentity();
  const auto refuse = [&](const std::string& what) { return console::refuseUsage(program, err, what); };
  BandChoice& band = command.render.band;
  if (const std::string broken = ruleBroken(command.given, modeOf(command)); !broken.empty()) {
    return refuse(broken);
  }
  switch (modeOf(command)) {
    case Mode::Progress:
      // The report stands alone: it sounds nothing and starts nothing.
      if (!operands.empty()) return refuse(kProgressAlone);
      if (!command.chartFile.empty()) {
        if (const std::string why = outputFileProblem(command.chartFile); !why.empty()) {
          return refuseFile(err, command.chartFile, why);
        }
      }
      return progress::progressCommand(command.progressArguments, out, err);
    case Mode::Practice:
      if (!operands.empty()) {
        return refuse("unexpected argument '" + console::printableName(operands[0]) + "'");
      }
      break;
    case Mode::Render:
      if (operands.size() > 1) {
        return refuse("--render takes one sound file and one text, not " +
                      console::printableName(operands[1]));
      }
      if (!operands.empty()) command.render.input = operands[0];
      command.render.output = *command.renderOutput;
      if (!soundFormatFor(command.render.output)) {
        return refuse(console::printableName(command.render.output) +
                      ": unknown sound format; name the file .wav, .flac, .ogg or .mp3");
      }
      break;
  }
  if (!command.interferenceFile.empty()) {
    if (const std::string why =
            readWholeTextFile(command.interferenceFile, kLongestInterferenceText, band.interferenceText);
        !why.empty()) {
      return refuseFile(err, command.interferenceFile, why);
    }
    // Else the second station would send random groups, which is not what was asked.
    if (!InterferenceKeyer::canSend(band.interferenceText)) {
      return refuseFile(err, command.interferenceFile, "holds nothing to send in Morse code");
    }
  }
  if (command.renderOutput) return renderCommand(command.render, err);
  if (command.weak) {
    std::vector<std::string> count;
    if (!command.weak->empty()) count.push_back(*command.weak);
    int status = 0;
    const auto group = progress::weakCommand(count, err, status);
    if (!group) return status;
    start.setupChanges = [chars = *group](Setup& setup) { progress::practiseWeakest(setup, chars); };
    start.recordedSource = "WEAK";
    start.recordedCharacters = *group;
  }
  if (command.course) {
    auto course = progress::courseCommand(command.courseOrder, err);
    if (!course.start) return course.status;
    start.setupChanges = [chars = course.start->group](Setup& setup) {
      progress::practiseWeakest(setup, chars);
    };
    start.recordedSource = "COURSE";
    start.recordedCharacters = course.start->group;
    start.introductions = course.start->introduce;
    start.note = course.start->note;
    start.courseLesson = course.start->lesson;
  }
  start.bandText = command.bandText;
  start.band = band;
  return std::nullopt;
}

}  // namespace

console::ProgramIdentity practiceIdentity() {
  const Setup defaults = defaultSetup();
  return {
      .name = "ditdah1",
      .summary = "Morse code practice program: learn to receive Morse code by ear.",
      .about = {"Without arguments ditdah1 opens its menus full-screen on the terminal (80 x 25",
                "or larger); every choice there is a single key. Setup files, text input and",
                "output files and the printer file LPT1.PRN are in the working directory.",
                "CONDITIONS (--noise, --filter, --qsb, --qrn, --qrm, --qrm-text) put every",
                "practice run, or the render, on the air: in noise, static and fading, with a",
                "neighbour, through a receiver's CW filter."},
      .screenVersion = defaults.programVersion,
      .screenDate = defaults.releaseDate,
      .screenVersionOf = "the screens and of the setup file format (setup files carry it)",
      .usage = {"[--weak [N] | --course [--course-order CHARS]] [CONDITIONS]",
                "--render OUTPUT [--setup FILE] [--rate HZ] [--seed N]\n" + std::string(15, ' ') +
                    "[CONDITIONS] [INPUT]",
                "--progress [--since DAYS] [--chart FILE]"},
  };
}

console::CommandOutcome handlePracticeCommandLine(int argc, char** argv, PracticeStart& start) {
  PracticeCommand command;
  std::vector<console::CommandOption> options = optionTable(command);
  // Each option taken is noted, for the rules of what goes together; an option without a rule
  // would go with anything, so the two tables are kept in step here.
  for (console::CommandOption& option : options) {
    const auto& rules = optionRules();
    if (std::none_of(rules.begin(), rules.end(),
                     [&](const OptionRule& rule) { return rule.name == option.name; })) {
      throw std::logic_error("the option " + option.name + " has no row in optionRules");
    }
    option.take = [&command, name = option.name, take = std::move(option.take)](const std::string& value) {
      command.given.insert(name);
      return take(value);
    };
  }
  return console::handleCommandLine(
      argc, argv, practiceIdentity(), options,
      [&](std::span<const std::string> operands, std::ostream& out, std::ostream& err) {
        return act(command, operands, out, err, start);
      });
}

}  // namespace practice
