// The pitch of the practice tones, in coarse and fine steps, and a test tone.
#include "console/failure_screens.h"
#include "practice/menus/setting_menu.h"
#include "practice/practice_program.h"

namespace practice {

namespace {
constexpr float kTestToneTicks = 5;

// A step is taken only when it keeps the pitch within 50 to 4000 Hz; there is no clamping.
struct ToneStep {
  const char* key;
  int change;
};
constexpr ToneStep kSteps[] = {{"1", 100}, {"2", 10}, {"3", 1}, {"4", -1}, {"5", -10}, {"6", -100}};
constexpr int kLowestTone = 50;
constexpr int kHighestTone = 4000;
}  // namespace

void PracticeProgram::TONEMENU() {
  auto screen = [this] {
    MenuScreen s(22);
    s.text(4, 26, "Tone frequency control");
    s.text(6, 22, "Current frequency of tone: " + shown(setup_.toneFrequency) + " Hz");
    s.text(8, 22, "(1) Increase frequency by 100 Hz");
    s.text(9, 22, "(2) Increase frequency by  10 Hz");
    s.text(10, 22, "(3) Increase frequency by   1 Hz");
    s.text(11, 22, "(4) Decrease frequency by   1 Hz");
    s.text(12, 22, "(5) Decrease frequency by  10 Hz");
    s.text(13, 22, "(6) Decrease frequency by 100 Hz");
    s.text(15, 22, "(S) Sound the tone");
    s.exitLine(17);
    s.choicePrompt(19);
    return s;
  };
  std::vector<MenuKey> keys;
  for (const auto& step : kSteps) {
    keys.push_back({step.key, [this, change = step.change] {
                      const int stepped = setup_.toneFrequency + change;
                      if (change > 0 ? stepped <= kHighestTone : stepped >= kLowestTone) {
                        setup_.toneFrequency = stepped;
                      }
                    }});
  }
  // The tone is queued and the call returns, so the menu redraws while it sounds and several
  // presses play back to back. A pitch the generator refuses (only a loaded setup can hold
  // one) is reported, and the user stays in this menu with the setup intact.
  keys.push_back({"S", [this] {
                    try {
                      machine_.sound(setup_.toneFrequency, kTestToneTicks);
                    } catch (const console::DeviceError& error) {
                      console::showFailureNotice(machine_, error.message());
                    }
                  }});
  runMenu(machine_, screen, keys);
}

}  // namespace practice
