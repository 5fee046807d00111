#pragma once
// ditdah1 on the scripted machine.

#include <gtest/gtest.h>

#include <string>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "practice/practice_program.h"
#include "support/machine_view.h"

// The program wired to a scripted machine of its own: the fixture's, or a fresh one for each
// case of a table or to compare with.
struct ScriptedPractice {
  console::ScriptedPlatform platform;
  console::Machine machine{platform};
  practice::PracticeProgram program{machine};
};

class PracticeFixture : public ::testing::Test,
                        public ScriptedPractice,
                        public testing_support::MachineView<PracticeFixture> {
 protected:
  friend class testing_support::MachineView<PracticeFixture>;

  const console::ScreenGrid& screen() const { return machine.screen(); }
};
