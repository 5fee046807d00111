#pragma once
// ditdah1 on the scripted machine.

#include <gtest/gtest.h>

#include <string>

#include "console/machine.h"
#include "console/scripted_platform.h"
#include "practice/practice_program.h"
#include "support/machine_view.h"

class PracticeFixture : public ::testing::Test, public testing_support::MachineView<PracticeFixture> {
 protected:
  friend class testing_support::MachineView<PracticeFixture>;
  console::ScriptedPlatform platform;
  console::Machine machine{platform};
  practice::PracticeProgram program{machine};

  const console::ScreenGrid& screen() const { return machine.screen(); }
};
