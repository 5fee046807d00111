// Any bytes as a setup file: loading them either applies a complete setup or refuses cleanly
// with the setup untouched, never crashes; and whatever is saved afterwards reads back to the
// same setup.
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_support.h"
#include "practice/setupfiles/setup_file_format.h"

namespace {
using practice::Setup;
using practice::SetupItemReader;

SetupItemReader readerOver(const std::string& bytes, size_t& at) {
  return SetupItemReader(
      [&bytes, &at]() -> int { return at < bytes.size() ? static_cast<unsigned char>(bytes[at++]) : -1; });
}

// The setup `before` with items 3 to 31 of `bytes` read into it, when items 1 and 2 name
// this program and all 31 read; else `before` itself.
Setup expectedAfterLoad(const Setup& before, const std::string& bytes) {
  size_t at = 0;
  SetupItemReader reader = readerOver(bytes, at);
  Setup loaded = before;
  try {
    if (reader.readText(1) != before.programName) return before;
    reader.readText(2);
    practice::readSetupItems(reader, loaded);
  } catch (const console::DeviceError&) {
    return before;
  }
  if (loaded.foregroundColor == loaded.backgroundColor) {
    loaded.foregroundColor = 10;
    loaded.backgroundColor = 0;
  }
  return loaded;
}

void checkRoundTrip(const Setup& setup) {
  const std::string text = practice::setupFileText(setup);
  size_t at = 0;
  SetupItemReader reader = readerOver(text, at);
  Setup back = setup;
  try {
    if (reader.readText(1) != setup.programName || reader.readText(2) != setup.programVersion) {
      fuzzing::broken("a saved file does not name the program and version");
    }
    practice::readSetupItems(reader, back);
  } catch (const console::DeviceError& error) {
    fuzzing::broken("a saved file does not read back: " + error.message());
  }
  if (at != text.size()) fuzzing::broken("a saved file reads back with bytes left over");
  if (practice::setupFileText(back) != text) fuzzing::broken("a saved file read back saves differently");
  // No loaded text can hold a double quote, so nothing is lost to the apostrophe.
  if (back != setup) fuzzing::broken("a saved file reads back to another setup");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzzing::PracticeSession session;
  auto& program = session.program;
  program.setup().setupFileName = "F.CFG";
  const Setup before = program.setup();
  fuzzing::writeBytes(session.file("F.CFG"), bytes);

  // Load, then leave the load screen at whatever key it waits for.
  session.platform.type("L");
  for (int i = 0; i < 6; ++i) session.platform.key(std::string(1, console::kEsc));
  try {
    program.LOADMENU();
  } catch (const console::ScriptExhausted&) {
    fuzzing::broken("the load screen kept waiting after six Esc keys");
  }
  if (session.machine.files().isOpen(1)) fuzzing::broken("the setup file was left open");
  if (program.setup() != expectedAfterLoad(before, bytes)) {
    fuzzing::broken("the setup after loading is neither the old one nor the file's");
  }
  checkRoundTrip(program.setup());
  return 0;
}
