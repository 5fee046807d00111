// Any bytes as the text input file of a practice run: the run ends by itself, the output
// text file holds exactly the decoded characters that have a Morse code (upper case, 7 bits),
// the printer got the same, and the screen shows nothing but text.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "practice/text_decoder.h"

namespace {
// Every character the Morse table can send.
const std::string kSendable = "+,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ =?";

std::string sendableCharacters(const std::string& bytes) {
  practice::TextDecoder decoder;
  std::string decoded;
  for (const char raw : bytes) decoder.push(static_cast<unsigned char>(raw), decoded);
  decoder.finish(decoded);
  std::string out;
  for (char raw : decoded) {
    char ch = static_cast<char>(static_cast<unsigned char>(raw) & 0x7f);
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (kSendable.find(ch) != std::string::npos) out += ch;
  }
  return out;
}

std::string withoutLineEnds(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
      ++i;
      continue;
    }
    out += text[i];
  }
  return out;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::PracticeSession session;
  auto& setup = session.program.setup();
  setup.characterSource = practice::Source::File;
  setup.inputFileName = "IN.TXT";
  setup.fileOutput = practice::YesNo::Yes;
  setup.outputFileName = "OUT.TXT";
  setup.printerOutput = practice::YesNo::Yes;
  // The speaker costs time; sound only the short inputs.
  setup.speakerOutput = practice::yesNo(size < 64);
  fuzzing::writeBytes(session.file("IN.TXT"), bytes);
  // The key that ends the run's last screen, long after any run of these bytes has ended.
  session.platform.key("x", 1e5);
  session.program.SETTIMING();
  try {
    session.program.MORSELOOP();
  } catch (const console::ScriptExhausted&) {
    fuzzing::broken("the run did not end at the end of its input");
  }
  if (session.platform.now() > 1e5) fuzzing::broken("the run took longer than a key's wait");
  const std::string expected = sendableCharacters(bytes);
  if (fuzzing::readBytes(session.file("OUT.TXT")) != expected) {
    fuzzing::broken("the output text file is not the input's sendable characters");
  }
  if (withoutLineEnds(fuzzing::readBytes(session.file("LPT1.PRN"))) != expected) {
    fuzzing::broken("the printer did not get the input's sendable characters");
  }
  if (setup.characterSource != practice::Source::File) fuzzing::broken("the source was not restored");
  if (session.machine.files().isOpen(1) || session.machine.files().isOpen(2)) {
    fuzzing::broken("a file was left open");
  }
  const auto& grid = session.machine.screen();
  for (int row = 1; row <= console::kRows; ++row) {
    for (int column = 1; column <= console::kColumns; ++column) {
      const unsigned char ch = grid.cell(row, column).ch;
      if (ch < 32 || ch >= 127) fuzzing::broken("the practice screen shows byte " + std::to_string(ch));
    }
  }
  return 0;
}
