#pragma once
// The invariants checked before every key while a program is explored: the screen, the
// setup the menus maintain, the files in the working directory, and the setup files saved
// and loaded on the way.

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>

#include "console/machine.h"
#include "generator/generator_program.h"
#include "practice/practice_program.h"

namespace reliability {

struct InvariantBroken : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Every cell printable ASCII, colours and cursor in range.
void checkScreen(const console::ScreenGrid& grid);

// Files of the working directory that are there before the program starts, with their bytes.
using FileContents = std::map<std::string, std::string>;
FileContents readTopLevelFiles(const std::filesystem::path& directory);

// How often each kind of screen was seen before a key, to show what an exploration reached.
using ScreenTally = std::map<std::string, size_t>;

class PracticeChecker {
 public:
  PracticeChecker(practice::PracticeProgram& program, console::Machine& machine, FileContents fixtureFiles);
  void check();
  ScreenTally* tally = nullptr;

 private:
  void checkSetup();
  void checkAtMainMenu();
  void checkFiles();
  void checkSaveAndLoad();
  void countScreen();
  bool showing(int row, int column, const std::string& text) const;

  practice::PracticeProgram& program_;
  console::Machine& machine_;
  FileContents fixture_;
  std::set<std::string> namedFiles_;  // upper-cased names the setup held at some check
  struct Saved {
    std::string bytes;
    practice::Setup setup;
  };
  std::map<std::string, Saved> saved_;  // by upper-cased file name
  // Files change only through the program: the listing and the fixture's bytes are looked at
  // again only when a directory or a file's size or time has changed.
  std::map<std::string, std::pair<long long, long long>> lastSeen_;
  bool changedSince(const std::filesystem::path& path);
  size_t checks_ = 0;
};

class GeneratorChecker {
 public:
  GeneratorChecker(generator::GeneratorProgram& program, console::Machine& machine)
      : program_(program), machine_(machine) {}
  void check();

 private:
  generator::GeneratorProgram& program_;
  console::Machine& machine_;
};

}  // namespace reliability
