#pragma once
// ditdah1 at its defaults on the scripted machine, for the setup file screens.

#include <filesystem>
#include <functional>
#include <set>

#include "practice/setupfiles/setup_file_format.h"
#include "support/practice_fixture.h"

class SetupFixture : public PracticeFixture {
 protected:
  void SetUp() override { program.SETDEFAULTS(); }

  // Runs `screen` until the script has no key left for it; false when it returned by itself.
  bool runUntilItWaits(const std::function<void()>& screen) {
    try {
      screen();
    } catch (const console::ScriptExhausted&) {
      return true;
    }
    return false;
  }

  // Every name in the working directory.
  std::set<std::string> directoryNames() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(machine.workingDirectory())) {
      names.insert(entry.path().filename().string());
    }
    return names;
  }

  static std::string defaultFile() { return practice::setupFileText(practice::defaultSetup()); }
};
