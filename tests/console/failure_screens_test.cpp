/*
 * Checks the text of the two failure screens and that a key typed beforehand lets each one finish.
 * The key must be queued before the call, since the screen waits for it inside.
 */
#include "console/failure_screens.h"

#include <gtest/gtest.h>

#include "console/scripted_platform.h"
#include "support/screen_text.h"

using testing_support::rowWith;
using testing_support::trimmedRow;

TEST(FailureScreens, NoticeShowsTheMessageAndWaitsForAKey) {
  console::ScriptedPlatform platform;
  console::Machine machine(platform);
  platform.type("x");
  console::showFailureNotice(machine, "File not found");
  EXPECT_EQ(trimmedRow(machine.screen(), 10), rowWith(10, "File not found"));
  EXPECT_EQ(trimmedRow(machine.screen(), 16), rowWith(27, "Press any key to continue."));
  // Nothing left in the queue proves that the notice really read the key.
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST(FailureScreens, StopShowsMessagePlaceAndExitsNonZero) {
  console::ScriptedPlatform platform;
  console::Machine machine(platform);
  machine.moveCursor(5, 1);
  machine.print("what was on screen");
  platform.type(" ");
  try {
    // The message and the place are joined by " in ", on the row below what was already shown.
    console::failureStop(machine, console::DeviceError("Disk full", "print to LPT1.PRN"));
    // Reached only if failureStop returns; it must leave by throwing ProgramExit.
    FAIL() << "did not stop";
  } catch (const console::ProgramExit& exit) {
    EXPECT_NE(exit.status, 0);
  }
  EXPECT_EQ(trimmedRow(machine.screen(), 5), "what was on screen");
  EXPECT_EQ(trimmedRow(machine.screen(), 6), "Disk full in print to LPT1.PRN");
  EXPECT_EQ(trimmedRow(machine.screen(), 7), "Hit any key to return to system");
}
