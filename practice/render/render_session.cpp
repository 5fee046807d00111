// One render: the setup, the text, the sound file. The practice program itself does the
// work, on a machine without terminal or sound device: FINDCODE takes each character as a
// practice run from a text file does, and SENDCODE sounds it with the code sender's timing;
// the synthesizer turns the tone queue's timeline into samples. The text is read and the
// samples written in small blocks, so memory stays the same whatever the length.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <optional>

#include "console/device_error.h"
#include "console/glyphs.h"
#include "console/machine.h"
#include "console/unique_fd.h"
#include "practice/practice_program.h"
#include "practice/render/render_command.h"
#include "practice/render/render_platform.h"
#include "practice/render/render_progress.h"
#include "practice/render/render_sound_file.h"
#include "practice/text_decoder.h"

namespace practice {

namespace {

// A failure that concerns one named file: "ditdah1: NAME: message".
struct NamedFailure : console::ControlFlow {
  NamedFailure(std::string fileName, std::string text)
      : name(std::move(fileName)), message(std::move(text)) {}
  std::string name;
  std::string message;
};

void report(const std::string& name, const std::string& message) {
  std::fprintf(stderr, "ditdah1: %s: %s\n", console::printableName(name).c_str(), message.c_str());
}

// Applies the setup file the way the load screen does: only a complete file of this program
// changes anything. A file of another version is read anyway, with a warning.
void loadSetup(PracticeProgram& program, const std::string& name) {
  program.setup().setupFileName = name;
  using Origin = PracticeProgram::SetupFileOrigin;
  try {
    const Origin origin = program.openSetupFile();
    if (origin == Origin::OtherProgram) {
      throw NamedFailure{name, "This file was created by a different software package."};
    }
    if (origin == Origin::OtherVersion) {
      report(name, "This setup file was created by a different software version; reading it anyway.");
    }
    program.READSETUP();
  } catch (const console::DeviceError& error) {
    program.closeSetupFile();
    throw NamedFailure{name, error.message()};
  }
}

class TextInput {
 public:
  explicit TextInput(const std::string& name) : name_(name) {
    if (name == "-") {
      fd_ = STDIN_FILENO;  // standard input is read, never closed
      return;
    }
    file_.reset(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file_.isOpen()) failWith(errno);
    fd_ = file_.get();
    struct stat info = {};
    if (::fstat(fd_, &info) != 0) failWith(errno);
    if (S_ISDIR(info.st_mode)) failWith(EISDIR);
    if (S_ISREG(info.st_mode)) size_ = static_cast<std::uint64_t>(info.st_size);
  }

  // The next bytes, none at the end of the text.
  std::size_t read(unsigned char* into, std::size_t room) {
    for (;;) {
      const ssize_t got = ::read(fd_, into, room);
      if (got >= 0) return static_cast<std::size_t>(got);
      if (errno != EINTR) failWith(errno);
    }
  }
  std::uint64_t size() const { return size_; }  // 0 when not known
  // True when `output` names this very file.
  bool isFile(const std::string& output) const {
    struct stat in = {}, out = {};
    return ::fstat(fd_, &in) == 0 && ::stat(output.c_str(), &out) == 0 && S_ISREG(in.st_mode) &&
           in.st_dev == out.st_dev && in.st_ino == out.st_ino;
  }

 private:
  [[noreturn]] void failWith(int error) const {
    throw NamedFailure{name_ == "-" ? "standard input" : name_, console::errnoMessage(error)};
  }

  std::string name_;
  console::UniqueFd file_;  // the named file; nothing for standard input
  int fd_ = -1;
  std::uint64_t size_ = 0;
};

void sendCharacter(PracticeProgram& program, char character) {
  program.setCurrentChar(std::string(1, character));
  program.FINDCODE();
  if (program.table().currentRow != MorseTable::kNoRow) program.SENDCODE();
}

// Sends the whole text through the program, decoded as a practice run decodes its input
// text file; the tones reach the sink as they are queued.
void sendText(PracticeProgram& program, TextInput& input, RenderSink& sink, RenderProgress& progress) {
  constexpr std::size_t kProgressStep = 64;  // bytes between looks at the clock
  std::array<unsigned char, std::size_t{16} * 1024> buffer{};
  std::uint64_t bytesRead = 0;
  TextDecoder decoder;
  std::string characters;
  while (const std::size_t got = input.read(buffer.data(), buffer.size())) {
    for (std::size_t i = 0; i < got; ++i) {
      decoder.push(buffer[i], characters);
      for (const char character : characters) sendCharacter(program, character);
      characters.clear();
      if (i % kProgressStep == 0) progress.update(bytesRead + i, sink.renderedSeconds());
    }
    bytesRead += got;
  }
  decoder.finish(characters);
  for (const char character : characters) sendCharacter(program, character);
}

}  // namespace

int runRender(const RenderOptions& options) {
  std::optional<SoundFileWriter> writer;
  RenderSink sink(options.sampleRate, kRenderLeadIn,
                  [&writer](const float* samples, std::size_t frames) { writer->write(samples, frames); });
  RenderPlatform platform(sink);
  console::Machine machine(platform);
  PracticeProgram program(machine);
  std::optional<RenderProgress> progress;
  try {
    program.SETDEFAULTS();
    program.LOADTABLE();
    if (!options.setupFile.empty()) loadSetup(program, options.setupFile);
    if (program.setup().toneFrequency * 2 >= options.sampleRate && program.setup().toneFrequency < 32767) {
      report(options.output, "a tone of " + std::to_string(program.setup().toneFrequency) +
                                 " Hz is silent at " + std::to_string(options.sampleRate) +
                                 " Hz; choose a higher --rate");
    }
    TextInput input(options.input);
    if (input.isFile(options.output)) {
      throw NamedFailure{options.output, "is the text being read; choose another name for the sound file"};
    }
    program.SETTIMING();
    sink.setReceiver(makeReceiver(options.band, program.setup(), options.sampleRate,
                                  options.band.seed.value_or(freshSeed())));
    writer.emplace(options.output, *soundFormatFor(options.output), options.sampleRate);
    progress.emplace(::isatty(STDERR_FILENO) == 1, console::printableName(options.output), input.size());
    sendText(program, input, sink, *progress);
    sink.finish();
    writer->commit();
    progress->finish(sink.renderedSeconds());
    return 0;
  } catch (const NamedFailure& failure) {
    if (progress) progress->abandon();
    report(failure.name, failure.message);
  } catch (const console::DeviceError& error) {
    if (progress) progress->abandon();
    // The sound file's own failures name it; the machine's name the operation.
    if (error.where() == options.output) {
      report(options.output, error.message());
    } else {
      std::fprintf(stderr, "ditdah1: %s in %s\n", error.message().c_str(),
                   console::printableName(error.where()).c_str());
    }
  }
  return 1;
}

}  // namespace practice
