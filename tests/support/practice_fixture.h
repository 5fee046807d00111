#pragma once
// ditdah1 on the scripted machine.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "practice/practice_program.h"
#include "support/screen_text.h"

class PracticeFixture : public ::testing::Test {
 protected:
  console::ScriptedPlatform platform;
  console::Machine machine{platform};
  practice::PracticeProgram program{machine};

  const console::ScreenGrid& screen() const { return machine.screen(); }
  std::string row(int n) const { return testing_support::trimmedRow(machine.screen(), n); }
  std::string at(int rowNumber, int column, int length = -1) const {
    return testing_support::textAt(machine.screen(), rowNumber, column, length);
  }
  std::filesystem::path file(const std::string& name) const { return machine.workingDirectory() / name; }
  std::string readFile(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }
};
