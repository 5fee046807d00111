// Practice runs on the scripted machine: layout, limits, keyboard response and Esc.
#include <algorithm>

#include "practice/run_fixture.h"

using testing_support::rowWith;

namespace {

const std::string kEsc = "\x1b";
constexpr double kSixteenthTick = 1 / (16 * 18.2);

class PracticeRunTest : public RunFixture {
 protected:
  // What the window shows, without blanks and line breaks.
  std::string shownCharacters() const {
    std::string text = window();
    std::erase_if(text, [](char ch) { return ch == ' ' || ch == '|'; });
    return text;
  }
  static bool noCharacterFollowsItself(const std::string& text) {
    return std::adjacent_find(text.begin(), text.end()) == text.end();
  }
  // A full line of random practice: four blanks, then twelve groups of five.
  static bool isGroupLine(const std::string& line) {
    if (line.size() != 75 || line.substr(0, 4) != "    ") return false;
    for (size_t i = 4; i < line.size(); ++i) {
      const bool blankPlace = (i - 4) % 6 == 5;
      if ((line[i] == ' ') != blankPlace) return false;
    }
    return true;
  }
  // When the last step of each character (its pause, or a word space) was handed to the tone
  // queue: a sixteenth of a tick before it started.
  std::vector<double> lastStepQueuedAt() const {
    std::vector<double> at;
    for (const auto& s : tones()) {
      const bool rest = s.frequency == console::kRestFrequency;
      if (rest && (std::fabs(length(s) - seconds(program.timing().charPauseTicks)) < 1e-9 ||
                   std::fabs(length(s) - seconds(program.timing().wordPauseTicks)) < 1e-9)) {
        at.push_back(s.start - kSixteenthTick);
      }
    }
    return at;
  }
};

TEST_F(PracticeRunTest, DefaultRunFillsLinesOfTwelveRandomGroups) {
  platform.key(kEsc, 150);
  platform.type(" ");
  practise();
  EXPECT_EQ(row(2), rowWith(8, "Characters are being generated at random from the entire library."));
  EXPECT_EQ(row(3), "");
  EXPECT_EQ(row(5), rowWith(10, "Element rate:  22 wpm   Pause rate:  15 wpm   Pitch:  700 Hz"));
  EXPECT_EQ(row(7), "");
  EXPECT_TRUE(isGroupLine(row(9))) << row(9);
  EXPECT_TRUE(isGroupLine(row(10))) << row(10);
  EXPECT_EQ(row(11).substr(0, 4), "    ");
  EXPECT_EQ(row(12), "");
  EXPECT_EQ(row(23), "");
  EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
  EXPECT_FALSE(screen().cursorVisible());

  const std::string shown = shownCharacters();
  EXPECT_TRUE(noCharacterFollowsItself(shown)) << shown;
  std::string heard = sounded();
  std::erase(heard, ' ');
  EXPECT_EQ(heard, shown);  // everything shown was sounded, and the run stopped before the next
  EXPECT_EQ(shown.find_first_of("#~"), std::string::npos);
  EXPECT_TRUE(backToBack());
  EXPECT_GT(tones().back().end, 150.0);
  EXPECT_EQ(platform.keysLeft(), 0u);
  EXPECT_EQ(program.setup().characterSource, practice::Source::Random);
}

TEST_F(PracticeRunTest, MainMenuKeyEStartsARunAndComesBack) {
  platform.type("e");
  platform.key(kEsc, 10);
  platform.type(" ");
  EXPECT_THROW(program.run(), console::ScriptExhausted);  // back at the main menu, which waits
  EXPECT_EQ(row(21), rowWith(24, "Enter your choice:"));
  EXPECT_GT(sounded().size(), 5u);
  EXPECT_EQ(sounded().find_first_of("#~"), std::string::npos);
  EXPECT_EQ(machine.timer().state(), console::TimerEvent::State::Disarmed);
}

TEST_F(PracticeRunTest, CharacterLimitOf72EndsGroupPracticeAfterOneLine) {
  program.setup().characterSource = practice::Source::Group;
  program.setup().characterLimit = 72;
  program.setup().speakerOutput = practice::YesNo::No;
  program.setup().printerOutput = practice::YesNo::Yes;
  program.setup().fileOutput = practice::YesNo::Yes;
  // Due after the 72 polls of a run that waits for nothing; a poll would take it first if the
  // run had waited, and the end lines would then wait for ever.
  platform.type(" ", 0.1);
  practise();
  EXPECT_EQ(row(2), rowWith(7, "Characters are being generated at random from the selected group(s)."));
  const std::string line = row(9);
  ASSERT_TRUE(isGroupLine(line)) << line;
  EXPECT_EQ(line.find_first_not_of(" EISH5-"), std::string::npos);
  EXPECT_TRUE(noCharacterFollowsItself(shownCharacters()));
  EXPECT_EQ(row(10), "");
  EXPECT_EQ(program.runState().sentCount, 72);
  EXPECT_TRUE(tones().empty());
  EXPECT_EQ(platform.keysLeft(), 0u);
  const std::string sent = line.substr(4) + " ";
  EXPECT_EQ(readFile("DITDAH1.TXT"), sent);
  EXPECT_EQ(readFile("LPT1.PRN"), "       " + sent + "\r\n       \r\n");
  EXPECT_FALSE(machine.files().isOpen(2));
}

TEST_F(PracticeRunTest, AMissIsRepeatedAndAMissDuringTheRepeatsStartsThemAgain) {
  writeFile("QSO-1.TXT", "A B");
  program.setup().characterSource = practice::Source::File;
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.setup().printerOutput = practice::YesNo::Yes;
  program.setup().fileOutput = practice::YesNo::Yes;
  // A miss, two repetitions answered, a function key that misses the third, four repetitions
  // again, then B (the blank needs no answer), and the key that leaves.
  typeSpaced({"x", "a", "a", console::scanKey(59), "a", "a", "a", "a", "b", " "});
  practise();
  EXPECT_EQ(window(), "AA|    A|    A|    A|    A|    A|    A B");
  EXPECT_EQ(sounded(), "AAAAAAAA B");
  EXPECT_EQ(readFile("DITDAH1.TXT"), "AAAAAAAA B");
  EXPECT_EQ(readFile("LPT1.PRN"),
            "AA\r\n       A\r\n       A\r\n       A\r\n       A\r\n       A\r\n       A B\r\n");
  EXPECT_EQ(row(7), rowWith(10, "Total characters so far:     9     Accuracy:  77.8"));
  EXPECT_EQ(program.runState().hits, 7);
  EXPECT_EQ(program.runState().misses, 2);
  EXPECT_EQ(screen().windowBottom(), 25);  // reset by the end lines
  EXPECT_EQ(program.setup().characterSource, practice::Source::File);
  EXPECT_EQ(program.runState().repeatsLeft, 0);
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(PracticeRunTest, MissedDisplayShowsOnlyTheMisses) {
  writeFile("QSO-1.TXT", "TEST");
  program.setup().characterSource = practice::Source::File;
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.setup().videoDisplay = practice::Display::Missed;
  program.setup().repeatMissed = 0;
  program.setup().speakerOutput = practice::YesNo::No;
  typeSpaced({"t", "i", "s", "t", " "});
  practise();
  EXPECT_EQ(window(), "E");
  EXPECT_EQ(row(7), rowWith(10, "Total characters so far:     4     Accuracy:  75.0"));
}

TEST_F(PracticeRunTest, TabSoundsTheCharacterAgainEvenWithTheSpeakerOff) {
  writeFile("QSO-1.TXT", "E");
  program.setup().characterSource = practice::Source::File;
  program.setup().keyboardResponse = practice::YesNo::Yes;
  program.setup().speakerOutput = practice::YesNo::No;
  typeSpaced({"\t", "\t", "e", " "});
  practise();
  EXPECT_EQ(sounded(), "EE");
  EXPECT_EQ(row(7), rowWith(10, "Total characters so far:     1     Accuracy: 100.0"));
  EXPECT_EQ(row(9), "E");
}

TEST_F(PracticeRunTest, KeyboardSourceSendsTypedKeysUntilEsc) {
  program.setup().characterSource = practice::Source::Keyboard;
  program.setup().printerOutput = practice::YesNo::Yes;
  platform.type("a!b" + kEsc + kEsc);  // the second Esc leaves the end lines
  practise();
  EXPECT_EQ(row(2), rowWith(30, "Type a character."));
  EXPECT_EQ(row(9), "AB");
  EXPECT_EQ(sounded(), "AB");
  EXPECT_EQ(readFile("LPT1.PRN"), "A\r\n       B\r\n       \r\n");
  EXPECT_TRUE(screen().cursorVisible());
  EXPECT_EQ(platform.keysLeft(), 0u);
}

// A sound that went silent during the run is said on the end lines; one that had gone silent
// before the run is not said again.
TEST_F(PracticeRunTest, TheEndLinesSayWhenTheSoundWentSilentDuringTheRun) {
  program.setup().characterSource = practice::Source::Keyboard;
  const std::string note = "The sound went silent during this run (the sound server went away).";
  struct Case {
    size_t silentFrom;
    std::string row23;
  };
  for (const Case& c : {Case{3, note}, Case{0, ""}, Case{static_cast<size_t>(-1), ""}}) {
    SCOPED_TRACE(c.silentFrom);
    platform.tones.segments.clear();
    platform.tones.silentFromSegment = c.silentFrom;
    platform.type("ab" + kEsc);
    platform.key(kEsc, platform.now() + 30);
    practise();
    EXPECT_EQ(sounded(), "AB");
    EXPECT_EQ(row(23), c.row23);
    EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
  }
}

// Where a key waits for its tone the sink is asked for prompt sound; elsewhere it may lag for
// less cost; the menus after a run are prompt again (the tone menu's test).
TEST_F(PracticeRunTest, TheToneUrgencyFollowsWhetherKeysWaitForTheSound) {
  struct Case {
    const char* source;
    const char* response;
    console::ToneUrgency during;
  };
  using enum console::ToneUrgency;
  for (const Case c : {Case{"KEYBOARD", "NO", Prompt}, Case{"RANDOM", "NO", Relaxed},
                       Case{"FILE", "NO", Relaxed}, Case{"FILE", "YES", Prompt}}) {
    SCOPED_TRACE(std::string(c.source) + " " + c.response);
    platform.tones.urgencies.clear();
    program.setup().characterSource = practice::SourceWord::fromText(c.source);
    program.setup().keyboardResponse = practice::YesNoWord::fromText(c.response);
    writeFile("QSO-1.TXT", "EE");
    platform.type(std::string("ee").append(c.source == std::string("KEYBOARD") ? kEsc + kEsc : kEsc));
    platform.key(kEsc, platform.now() + 30);
    practise();
    ASSERT_FALSE(platform.tones.urgencies.empty());
    for (const auto u : platform.tones.urgencies) EXPECT_EQ(u, c.during);
    EXPECT_EQ(platform.tones.urgency, Prompt);
  }
}

// Band conditions sound from a run's start to the end of its last tone, and only in runs:
// the menus and the tone menu's test stay clean.
TEST_F(PracticeRunTest, BandConditionsSpanEachRunAndNothingElse) {
  writeFile("QSO-1.TXT", "EE");
  program.setup().characterSource = practice::Source::File;
  platform.type("ee" + kEsc);
  platform.key(kEsc, platform.now() + 30);
  practise();
  EXPECT_TRUE(platform.tones.bands.empty()) << "no conditions chosen";

  practice::BandChoice choice;
  choice.conditions.noiseSnrDb = 3;
  choice.conditions.interference = console::Interference{-3, 300};
  program.setBandChoice(choice);
  const std::size_t before = platform.tones.segments.size();
  platform.type("ee" + kEsc);
  platform.key(kEsc, platform.now() + 30);
  practise();
  ASSERT_EQ(platform.tones.bands.size(), 1U);
  const auto& band = platform.tones.bands[0];
  EXPECT_TRUE(band.built);
  ASSERT_GT(platform.tones.segments.size(), before);
  EXPECT_LE(band.started, platform.tones.segments[before].start);
  EXPECT_DOUBLE_EQ(band.ended, platform.tones.segments.back().end);
}

TEST_F(PracticeRunTest, EscWhileAnAnswerIsAwaitedEndsTheRunWithoutScoring) {
  writeFile("QSO-1.TXT", "ABC");
  program.setup().characterSource = practice::Source::File;
  program.setup().keyboardResponse = practice::YesNo::Yes;
  typeSpaced({"a", kEsc, " "});
  practise();
  EXPECT_EQ(row(9), "AB");
  EXPECT_EQ(sounded(), "AB");
  EXPECT_EQ(program.runState().hits + program.runState().misses, 1);
  EXPECT_EQ(row(7), rowWith(10, "Total characters so far:     1     Accuracy: 100.0"));
  EXPECT_FALSE(machine.files().isOpen(1));
}

class EscDuringTheTonesTest : public PracticeRunTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(EscDuringTheTonesTest, EndsTheRunBeforeTheNextCharacter) {
  writeFile("QSO-1.TXT", "PARIS PARIS PARIS");
  program.setup().characterSource = practice::SourceWord::fromText(GetParam());
  platform.key(kEsc, 2.0);
  platform.type(" ");
  practise();
  // The character being sent at 2 s is finished, and none follows it.
  const auto lastSteps = lastStepQueuedAt();
  ASSERT_GE(lastSteps.size(), 2u);
  EXPECT_GE(lastSteps.back() + 0.0005, 2.0);  // one poll after it
  EXPECT_LT(lastSteps[lastSteps.size() - 2], 2.0);
  EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
  EXPECT_FALSE(machine.files().isOpen(1));
  EXPECT_EQ(platform.keysLeft(), 0u);
}

INSTANTIATE_TEST_SUITE_P(PollingSources, EscDuringTheTonesTest, ::testing::Values("GROUP", "RANDOM", "FILE"));

TEST_F(PracticeRunTest, MinuteLimitEndsTheRunAfterTheCharacterDuringWhichItRanOut) {
  program.setup().minuteLimit = 1;
  platform.type(" ", 300);
  practise();
  const auto pauses = lastStepQueuedAt();
  ASSERT_GE(pauses.size(), 2u);
  EXPECT_GE(pauses.back(), 60.0);
  EXPECT_LT(pauses[pauses.size() - 2], 60.0);
  EXPECT_EQ(row(24), rowWith(20, "Practice is over: press any key to continue."));
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(PracticeRunTest, MinuteLimitFiresOnlyBetweenCharacters) {
  // The minute runs out while the program waits for a typed key: that key is still sent.
  program.setup().characterSource = practice::Source::Keyboard;
  program.setup().minuteLimit = 1;
  platform.type("A");
  platform.type("B", 70);
  platform.type("CD", 80);
  practise();
  EXPECT_EQ(sounded(), "AB");
  EXPECT_EQ(row(9), "AB");
  EXPECT_EQ(platform.keysLeft(), 1u);  // C left the end lines
}

TEST_F(PracticeRunTest, MinuteLimitOf1000DoesNotCutARunShort) {
  program.setup().minuteLimit = 1000;
  platform.type(" ", 70000);
  practise();
  const auto pauses = lastStepQueuedAt();
  EXPECT_GE(pauses.back(), 60000.0);
  EXPECT_LT(pauses[pauses.size() - 2], 60000.0);
  EXPECT_EQ(platform.keysLeft(), 0u);
}

TEST_F(PracticeRunTest, GroupCharacterWithoutARowUsesUpItsPlace) {
  program.setup().characterSource = practice::Source::Group;
  program.setup().practiceChars = "E!";
  program.setup().characterLimit = 42;  // the 30 Es and 12 blanks of one line
  program.setup().speakerOutput = practice::YesNo::No;
  platform.type(" ", 100);
  practise();
  // E and ! alternate, so the groups hold three and two Es by turns.
  std::string line = row(9);
  ASSERT_EQ(line.substr(0, 4), "    ");
  line = line.substr(4);
  EXPECT_TRUE(line == "EEE EE EEE EE EEE EE EEE EE EEE EE EEE EE" ||
              line == "EE EEE EE EEE EE EEE EE EEE EE EEE EE EEE")
      << line;
  EXPECT_EQ(row(10), "");
}

}  // namespace
