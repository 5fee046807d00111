#pragma once
// ditdah1 ready for a practice run on the scripted machine, with readers for what the run
// produced: the text of the practice window, and the characters the recorded tones spell.

#include <cmath>
#include <string>
#include <vector>

#include "support/practice_fixture.h"

class RunFixture : public PracticeFixture {
 protected:
  RunFixture() {
    program.SETDEFAULTS();
    program.LOADTABLE();
  }

  // One run, started the way the main loop starts it.
  void practise() {
    program.SETTIMING();
    if (program.setup().minuteLimit > 0) {
      machine.armTimer(static_cast<long long>(program.setup().minuteLimit) * 60,
                       [this] { program.TIMEUP(); });
      machine.timerOn();
    } else {
      machine.disarmTimer();
    }
    program.MORSELOOP();
  }

  // Keys a user types while the program waits for them: one every `step` seconds, so that no
  // source that polls the keyboard between characters takes them first.
  void typeSpaced(const std::vector<console::KeyString>& keys, double step = 10) {
    double at = platform.now();
    for (const auto& key : keys) platform.key(key, at += step);
  }

  const std::vector<console::ToneSegment>& tones() const { return platform.tones.segments; }
  static double length(const console::ToneSegment& s) { return s.end - s.start; }
  static double seconds(float ticks) { return static_cast<double>(ticks) / 18.2; }

  // The characters the tones spell, a word space as a blank. A tone or rest of a length the
  // timing model does not have shows as '#', a pattern without a row as '~'.
  std::string sounded() const {
    std::string text;
    std::string pattern;
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    for (const auto& s : tones()) {
      const double d = length(s);
      if (s.frequency != console::kRestFrequency) {
        pattern += near(d, seconds(program.timing().dashTicks))  ? '1'
                   : near(d, seconds(program.timing().dotTicks)) ? '0'
                                                                 : '#';
      } else if (near(d, seconds(program.timing().charPauseTicks))) {
        text += characterOf(pattern + "2");
        pattern.clear();
      } else if (near(d, seconds(program.timing().wordPauseTicks))) {
        text += ' ';
      } else if (!near(d, seconds(program.timing().dotTicks))) {
        text += '#';
      }
    }
    return text + (pattern.empty() ? "" : "#");
  }

  // True when every tone starts exactly where the one before ended.
  bool backToBack() const {
    for (size_t i = 1; i < tones().size(); ++i) {
      if (tones()[i].start != tones()[i - 1].end) return false;
    }
    return true;
  }

  // The practice window's rows joined by '|', trailing blanks removed.
  std::string window(int last = 22) const {
    std::string text;
    for (int r = 9; r <= last; ++r) text += row(r) + (r < last ? "|" : "");
    text.erase(text.find_last_not_of('|') + 1);
    return text;
  }

 private:
  std::string characterOf(std::string pattern) const {
    pattern.resize(9, ' ');
    for (int r = 1; r <= program.table().tableCount; ++r) {
      if (program.table().morsePattern[static_cast<size_t>(r)] == pattern) {
        return program.table().morseChar[static_cast<size_t>(r)];
      }
    }
    return "~";
  }
};
