#pragma once
// What the fuzz targets share: a program on its own scripted machine, a stop that names the
// broken property, and the bytes of a file.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "practice/practice_program.h"

namespace fuzzing {

[[noreturn]] inline void broken(const std::string& what) {
  std::fprintf(stderr, "property broken: %s\n", what.c_str());
  std::abort();
}

inline std::string readBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeBytes(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

struct PracticeSession {
  console::ScriptedPlatform platform;
  console::Machine machine{platform};
  practice::PracticeProgram program{machine};
  PracticeSession() {
    program.SETDEFAULTS();
    program.LOADTABLE();
  }
  std::filesystem::path file(const std::string& name) const { return machine.workingDirectory() / name; }
};

// A terminal must never get a control character: none below 32, no DEL, no C1 control.
inline bool isControl(char32_t ch) { return ch < 32 || (ch >= 0x7f && ch <= 0x9f); }

}  // namespace fuzzing
