#pragma once
// What the fixtures of both programs read and write on their scripted machine: the rows of its
// screen and the files of its working directory. A fixture derives from MachineView<Fixture>
// and has a member `machine`.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "console/machine.h"
#include "support/screen_text.h"

namespace testing_support {

template <class Fixture>
class MachineView {
 public:
  // The row without its trailing blanks.
  std::string row(int n) const { return trimmedRow(viewedMachine().screen(), n); }
  // The text from `column` on, `length` characters (to the end of the row by default).
  std::string at(int rowNumber, int column, int length = -1) const {
    return textAt(viewedMachine().screen(), rowNumber, column, length);
  }
  std::filesystem::path file(const std::string& name) const {
    return viewedMachine().workingDirectory() / name;
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(file(name), std::ios::binary) << bytes;
  }

 private:
  const console::Machine& viewedMachine() const { return static_cast<const Fixture&>(*this).machine; }
};

}  // namespace testing_support
