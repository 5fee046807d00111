#pragma once
// ditdah1 at its defaults on the scripted machine, for the setup file screens.

#include "support/practice_fixture.h"

class SetupFixture : public PracticeFixture {
 protected:
  void SetUp() override { program.SETDEFAULTS(); }
};
