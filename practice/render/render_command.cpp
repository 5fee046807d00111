#include "practice/render/render_command.h"

#include <cstdio>
#include <ostream>

#include "practice/render/render_sound_file.h"

namespace practice {

namespace {

// "--rate=HZ" or "--rate HZ": the value, taking the next argument when needed.
std::optional<std::string> optionValue(const std::vector<std::string>& arguments, std::size_t& i,
                                       const std::string& option) {
  const std::string& argument = arguments[i];
  if (argument.rfind(option + "=", 0) == 0) return argument.substr(option.size() + 1);
  if (argument != option) return std::nullopt;
  if (i + 1 >= arguments.size()) return std::string();
  return arguments[++i];
}

std::optional<int> rateFrom(const std::string& text) {
  if (text.empty() || text.size() > 6) return std::nullopt;
  int value = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    value = value * 10 + (ch - '0');
  }
  if (value < kLowestRenderRate || value > kHighestRenderRate) return std::nullopt;
  return value;
}

}  // namespace

std::string printableName(const std::string& name) {
  std::string shown = name;
  for (char& ch : shown) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) ch = '?';
  }
  return shown;
}

std::optional<RenderOptions> parseRenderArguments(const std::vector<std::string>& arguments,
                                                  std::string& error) {
  RenderOptions options;
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument == "-" || argument.empty() || argument[0] != '-') {
      names.push_back(argument);
      continue;
    }
    if (argument == "--") {
      optionsEnded = true;
    } else if (auto setup = optionValue(arguments, i, "--setup")) {
      if (setup->empty()) {
        error = "--setup needs the name of a setup file";
        return std::nullopt;
      }
      options.setupFile = *setup;
    } else if (auto rate = optionValue(arguments, i, "--rate")) {
      const auto value = rateFrom(*rate);
      if (!value) {
        error = "--rate takes a sample rate of " + std::to_string(kLowestRenderRate) + " to " +
                std::to_string(kHighestRenderRate) + " Hz";
        return std::nullopt;
      }
      options.sampleRate = *value;
    } else {
      error = "unknown option " + printableName(argument) + " for --render";
      return std::nullopt;
    }
  }
  if (names.empty()) {
    error = "--render needs the name of the sound file to write";
    return std::nullopt;
  }
  if (names.size() > 2) {
    error = "--render takes one sound file and one text, not " + printableName(names[2]);
    return std::nullopt;
  }
  options.output = names[0];
  if (names.size() == 2) options.input = names[1];
  if (!soundFormatFor(options.output)) {
    error = printableName(options.output) + ": unknown sound format; name the file .wav, .flac, .ogg or .mp3";
    return std::nullopt;
  }
  return options;
}

int renderCommand(std::span<const std::string> arguments, std::ostream& err) {
  std::string error;
  const auto options = parseRenderArguments({arguments.begin(), arguments.end()}, error);
  if (!options) {
    err << "ditdah1: " << error << " (see ditdah1 --help)\n";
    return 2;
  }
  if (const std::string problem = soundFormatProblem(*soundFormatFor(options->output), options->sampleRate);
      !problem.empty()) {
    err << "ditdah1: " << problem << " (see ditdah1 --help)\n";
    return 2;
  }
  return runRender(*options);
}

}  // namespace practice
