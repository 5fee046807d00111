/*
 * Turns ditdah1's command line into a progress report, a rendered sound file, or the start values
 * of a practice run. The option rows write what they are given into one shared PracticeCommand and
 * refuse a bad value on the spot. Once the values are in, act checks how the options combine,
 * reads the second station's text if there is one, and carries out the request. A number from act
 * is the exit status; an empty result means that the practice program should go on and start.
 */
#include "practice/command_line.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <limits>
#include <set>

#include "console/device_error.h"
#include "practice/interference_keyer.h"
#include "practice/option_values.h"
#include "practice/progress/course_command.h"
#include "practice/progress/progress_command.h"
#include "practice/render/render_command.h"
#include "practice/render/render_sound_file.h"
#include "practice/setup.h"

namespace practice {

namespace {

// A text for the second station longer than this is surely not one.
constexpr long kLongestInterferenceText = 16L * 1024 * 1024;

// What the options ask for, filled in by the rows of the table.
struct PracticeCommand {
  // Holding a value is what selects rendering; act branches on it more than once.
  std::optional<std::string> renderOutput;
  RenderOptions render;
  // This flag and the next record that an option was given, which the values in `render` cannot
  // show: a sample rate of 48000 may be the default or the user's choice.
  bool setupGiven = false;
  bool rateGiven = false;
  std::string interferenceFile;
  bool progress = false;
  std::vector<std::string> progressArguments;  // --since and --chart, for the report
  std::optional<std::string> weak;             // --weak's N, "" when left out
  bool course = false;
  // Kept apart from `course` so that an order given without --course can be noticed and refused.
  std::optional<std::string> courseOrder;
  std::string bandText;  // the band options as given, for the runs kept
};

// The band options as the user gave them, kept with every run: "noise -10, filter 500".
void keepBandText(std::vector<console::CommandOption>& rows, std::string& text) {
  // The rows to wrap, by option name. An option that is missing here still works but leaves no
  // trace in the kept text, as is the case for --seed.
  static const std::set<std::string> kBandOptions = {"--noise", "--filter",   "--qsb",
                                                     "--qrm",   "--qrm-text", "--qrn"};
  for (console::CommandOption& row : rows) {
    if (!kBandOptions.contains(row.name)) continue;
    // The row's own handler is moved into the new one before the assignment replaces it, so
    // nothing is lost. `text` is held by reference and has to live as long as the rows; substr(2)
    // drops the leading dashes.
    row.take = [take = std::move(row.take), name = row.name.substr(2), &text](const std::string& value) {
      std::string refusal = take(value);
      // An empty refusal means the value was accepted, so a refused one is not recorded.
      if (refusal.empty()) text += (text.empty() ? "" : ", ") + name + (value.empty() ? "" : " " + value);
      return refusal;
    };
  }
}

// Builds the refusal a row returns, such as "--filter takes a bandwidth of 100 to 3000 Hz".
std::string inRange(const char* option, const char* what) { return std::string(option) + " takes " + what; }

// --qsb's MODEL: a named path, or a Doppler spread in Hz and a delay in ms.
std::optional<console::Fading> fadingModel(const std::string& text) {
  // The names are compared first and exactly, in lower case; whatever matches none of them goes on
  // to be read as numbers.
  for (const auto& [name, path] : {std::pair{"quiet", console::kQuietPath},
                                   {"moderate", console::kModeratePath},
                                   {"disturbed", console::kDisturbedPath},
                                   {"flutter", console::kFlutterPath}}) {
    if (text == name) return path;
  }
  const auto [dopplerText, delayText] = splitAtColon(text);
  const auto doppler = numberWithin(dopplerText, 0.01, 20);
  // A delay left out becomes 1 ms, but one that is given and out of range stays empty and refuses
  // the whole model.
  const auto delay = delayText ? numberWithin(*delayText, 0, 10) : std::optional<double>(1);
  if (!doppler || !delay) return std::nullopt;
  // The delay is typed in milliseconds and stored in seconds: "0.5:2" becomes a spread of 0.5 Hz
  // and a delay of 0.002.
  return console::Fading{*doppler, *delay / 1000};
}

// One row per option; --help lists them in this order.
std::vector<console::CommandOption> optionTable(PracticeCommand& command) {
  // The band choice sits inside the render options but serves practice runs too. Both references
  // name parts of the caller's command, so the handlers that capture them can still be called
  // after this function has returned.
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
         // A returned text is the reason for refusal; an empty one accepts the value. The
         // extension is not judged here but in act.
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
         // The limits come from constants but are written out as numbers in the help and in the
         // refusal, so a change has to touch all three places.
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
         // The result is stored before it is tested: a value out of range leaves the condition
         // empty, and the text returned then refuses it.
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
         // "-6:400" gives a level of -6 dB and an offset of 400 Hz; "-6" alone takes 300 Hz. The
         // offset has to be a whole number, the level need not be.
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
         // Just the name is kept. act opens the file after its checks on the options, so a usage
         // mistake is reported before the file is touched.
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
         // Option and value are stored unparsed, as the argument list progressCommand is given
         // later. A list that is not empty also tells act that one of these options was used.
         command.progressArguments.insert(command.progressArguments.end(), {"--since", value});
         return {};
       }},
      {.name = "--chart",
       .value = "FILE",
       .help = "with --progress: also draw them as FILE (.png, .svg or .pdf)",
       .take = [&](const std::string& value) -> std::string {
         command.progressArguments.insert(command.progressArguments.end(), {"--chart", value});
         return {};
       }},
      {.name = "--weak",
       .value = "N",
       .help = "start with custom group 3 holding the N weakest characters\n"
               "(2 to 30, default 8), alone selected, keyboard response on",
       .take = [&](const std::string& value) -> std::string {
         // The text is handed on as it stands to weakCommand. An empty string still counts as
         // --weak given, since act tests whether the optional holds a value.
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
         // Kept unchecked here; courseCommand receives it.
         command.courseOrder = value;
         return {};
       }},
      {.name = "--seed",
       .value = "N",
       .help = "with --render: band conditions that repeat exactly for the same\n"
               "N (a practice run draws new ones each time)",
       .take = [&](const std::string& value) -> std::string {
         // Seed 0 is as good as any other: act asks whether a seed is present, not whether it is
         // zero.
         band.seed = wholeNumberWithin(value, 0, std::numeric_limits<std::uint64_t>::max());
         if (!band.seed) return inRange("--seed", "a whole number of 0 to 18446744073709551615");
         return {};
       }},
  };
  // This has to come after the last band row is in the list, because a row added later would not
  // be wrapped.
  keepBandText(rows, command.bandText);
  return rows;
}

// The whole text for the second station; false with the reason on `err`.
bool readInterferenceText(const std::string& name, std::string& text, std::ostream& err) {
  // Writes the reason and returns false, so that a failing step can return its result directly.
  const auto refuse = [&](const std::string& why) {
    err << "ditdah1: " << printableName(name) << ": " << why << '\n';
    return false;
  };
  // With an error code the check does not throw. If it fails it answers false, and fopen below
  // then meets the trouble and reports it.
  std::error_code ignored;
  // On Linux a folder can be opened for reading and fails at the first read, so it is caught here
  // with a plainer message.
  if (std::filesystem::is_directory(name, ignored)) return refuse("is a folder");
  std::FILE* file = std::fopen(name.c_str(), "rb");
  // errno is taken at once, and just when fopen failed, since a successful call may leave any
  // value in it.
  int error = file == nullptr ? errno : 0;
  if (file != nullptr) {
    std::array<char, 16384> buffer{};
    std::size_t got = 0;
    // Cleared so that a value left by an earlier call is not taken for the cause of a failed read.
    errno = 0;
    // A short read, the end of the file, an error or passing the limit ends the loop. The limit is
    // tested after the append, so the text can exceed it by up to one buffer, which is how the
    // check below recognises a file that is too long.
    do {
      got = std::fread(buffer.data(), 1, buffer.size(), file);
      text.append(buffer.data(), got);
    } while (got == buffer.size() && std::feof(file) == 0 && std::ferror(file) == 0 &&
             static_cast<long>(text.size()) <= kLongestInterferenceText);
    // The read(2) under a failed fread leaves its errno.
    if (std::ferror(file) != 0) error = errno != 0 ? errno : EIO;  // NOLINT(clang-analyzer-unix.Errno)
    // The cause of a failed read is already in `error`, so whatever fclose does to errno no longer
    // matters.
    std::fclose(file);
  }
  // A read error takes precedence over the size. The limit is 16777216 bytes: a text of exactly
  // that length passes, one byte more is refused.
  if (error == 0 && static_cast<long>(text.size()) > kLongestInterferenceText) error = EFBIG;
  if (error != 0) return refuse(console::errnoMessage(error));
  // Else the second station would send random groups, which is not what was asked.
  if (!InterferenceKeyer::canSend(text)) return refuse("holds nothing to send in Morse code");
  return true;
}

// Checks that cost nothing come first, then the second station's file is read, and `start` is
// filled in last. A command line that is refused or fails on the way therefore leaves `start` as
// it was; keep that order when adding an option.
std::optional<int> act(PracticeCommand& command, std::span<const std::string> operands, std::ostream& out,
                       std::ostream& err, PracticeStart& start) {
  const console::ProgramIdentity program = practiceIdentity();
  const auto refuse = [&](const std::string& what) { return console::refuseUsage(program, err, what); };
  BandChoice& band = command.render.band;
  // The report stands alone: it sounds nothing and starts nothing.
  if (command.progress) {
    if (command.renderOutput || command.weak || command.course || command.courseOrder ||
        band.conditions.any() || !command.interferenceFile.empty() || band.seed || !operands.empty()) {
      return refuse("--progress takes only --since DAYS and --chart FILE");
    }
    return progress::progressCommand(command.progressArguments, out, err);
  }
  // --progress has returned by now, so anything collected here was given without it.
  if (!command.progressArguments.empty()) return refuse("--since and --chart are for --progress");
  if (command.weak && command.renderOutput) return refuse("--weak is for a practice run, not --render");
  if (command.courseOrder && !command.course) return refuse("--course-order is for --course");
  if (command.course && (command.renderOutput || command.weak)) {
    return refuse("--course starts a practice run of its own: not with --render or --weak");
  }
  if (!command.interferenceFile.empty() && !band.conditions.interference) {
    return refuse("--qrm-text needs --qrm LEVEL, the second station's level");
  }
  if (band.conditions.staticLevelDb && !band.conditions.noiseSnrDb) {
    return refuse("--qrn needs --noise SNR, the band noise its crashes rise above");
  }
  // A practice run takes no operand, and the options that shape a sound file would have nothing to
  // act on, so both are refused instead of being ignored.
  if (!command.renderOutput) {
    if (!operands.empty()) return refuse("unexpected argument '" + printableName(operands[0]) + "'");
    for (const auto& [given, name] :
         {std::pair{command.setupGiven, "--setup"}, {command.rateGiven, "--rate"}}) {
      if (given) return refuse(std::string(name) + " is for --render");
    }
    if (band.seed) {
      return refuse("--seed is for --render: a practice run draws new band conditions each time");
    }
  } else {
    // One operand is the text to render; the second is the first one too many and is the one named
    // in the message.
    if (operands.size() > 1) {
      return refuse("--render takes one sound file and one text, not " + printableName(operands[1]));
    }
    // With no operand `input` keeps its default, which the help gives as standard input.
    if (!operands.empty()) command.render.input = operands[0];
    command.render.output = *command.renderOutput;
    // Settled before any text is read, so a mistyped extension costs no work.
    if (!soundFormatFor(command.render.output)) {
      return refuse(printableName(command.render.output) +
                    ": unknown sound format; name the file .wav, .flac, .ogg or .mp3");
    }
  }
  // Applies to renders and practice runs alike. The reason is already on `err`, so just the status
  // is returned.
  if (!command.interferenceFile.empty() &&
      !readInterferenceText(command.interferenceFile, band.interferenceText, err)) {
    return 1;
  }
  if (!command.renderOutput) {
    if (command.weak) {
      // weakCommand takes its count as an argument list: "--weak 5" passes one entry, "5", while a
      // bare --weak passes an empty list, not an empty string.
      std::vector<std::string> count;
      if (!command.weak->empty()) count.push_back(*command.weak);
      int status = 0;
      const auto group = progress::weakCommand(count, err, status);
      // `status` matters just in this case, when no group came back.
      if (!group) return status;
      // The characters are copied into the function, because it is stored in `start` and can be
      // called after `group` is gone.
      start.setupChanges = [chars = *group](Setup& setup) { progress::practiseWeakest(setup, chars); };
      start.recordedSource = "WEAK";
      start.recordedCharacters = *group;
    }
    if (command.course) {
      auto course = progress::courseCommand(command.courseOrder, err);
      // Without a start there is no lesson to practise, and the status courseCommand gave ends the
      // program.
      if (!course.start) return course.status;
      // The lesson is put into the setup by the same function that --weak uses, whatever its name
      // suggests; a change to practiseWeakest affects both.
      start.setupChanges = [chars = course.start->group](Setup& setup) {
        progress::practiseWeakest(setup, chars);
      };
      // --weak and --course change the setup in the same way, so this name is what tells their
      // runs apart in the records.
      start.recordedSource = "COURSE";
      start.recordedCharacters = course.start->group;
      start.introductions = course.start->introduce;
      start.note = course.start->note;
      start.courseLesson = course.start->lesson;
    }
    // Outside the two branches above, so a run without --weak or --course gets its band conditions
    // as well.
    start.bandText = command.bandText;
    start.band = band;
    return std::nullopt;
  }
  return renderCommand(command.render, err);
}

}  // namespace

// Version and date are read from the default setup, so the help cannot drift away from what the
// program starts with.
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

// The command is declared before the option rows because their handlers write into it. Both live
// until handleCommandLine returns, and act reads the same object through the lambda below.
std::optional<int> handlePracticeCommandLine(int argc, char** argv, PracticeStart& start) {
  PracticeCommand command;
  const std::vector<console::CommandOption> options = optionTable(command);
  return console::handleCommandLine(
      argc, argv, practiceIdentity(), options,
      [&](std::span<const std::string> operands, std::ostream& out, std::ostream& err) {
        return act(command, operands, out, err, start);
      });
}

}  // namespace practice
