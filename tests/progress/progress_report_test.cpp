// The report, the weakest characters and --weak, from a progress file written the way a
// practice program writes it, at moments the test chooses.
#include "practice/progress/progress_report.h"

#include <fstream>
#include <sstream>

#include "practice/progress/progress_command.h"
#include "practice/progress/progress_reader.h"
#include "practice/progress/progress_recorder.h"
#include "progress/progress_db.h"
#include "support/practice_fixture.h"

namespace {

using namespace practice::progress;

constexpr double kNow = 1.8e9;  // 2027-01-15
constexpr double kDay = 86400;

// Answers of one character: `answers` of them, the first `hits` right, `daysAgo` before kNow,
// one a second, each recognised in `ms`.
struct Answers {
  const char* character;
  int answers;
  int hits;
  double daysAgo;
  int ms;
};

class ProgressReportTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = progress_testing::scratchFolder();
  std::filesystem::path file = folder / "progress.sqlite";
  ~ProgressReportTest() override {
    unsetenv("DITDAH_PROGRESS");
    std::filesystem::remove_all(folder);
  }

  void keep(const std::vector<Answers>& batches) {
    double at = 0;
    ProgressRecorder recorder(file, [&at] { return at; });
    for (const Answers& batch : batches) {
      at = kNow - batch.daysAgo * kDay;
      recorder.runStarted({.elementRate = 20,
                           .pauseRate = 12,
                           .toneFrequency = 700,
                           .source = "GROUP",
                           .characters = batch.character});
      for (int i = 0; i < batch.answers; ++i) {
        at += 1;
        recorder.answerScored({.sent = batch.character,
                               .typed = i < batch.hits ? batch.character : "E",
                               .hit = i < batch.hits,
                               .repetition = false,
                               .tabPresses = 0,
                               .recognitionSeconds = batch.ms / 1000.0});
      }
      recorder.runEnded();
    }
    ASSERT_EQ(recorder.afterEndNote(), "");
  }

  ProgressSummary summary(int sinceDays = 0) {
    auto db = openForReading(file);
    return readProgress(*db, kNow, sinceDays);
  }

  // A learner who knows E and T well, misses K often over many answers, and has met Q twice.
  void practised() {
    keep({{"K", 150, 90, 40, 900},
          {"K", 50, 30, 3, 800},
          {"E", 100, 97, 2, 300},
          {"T", 60, 56, 1, 400},
          {"Q", 2, 0, 1, 1200}});
  }
};

TEST(WeakestCharacters, TheLowestSmoothedAccuracyOfTheLastAnswersComesFirst) {
  struct Case {
    const char* name;
    std::vector<RecentAnswers> characters;
    std::string weakestFirst;
  };
  const Case cases[] = {
      {"two misses do not outrank a character missed often over fifty answers",
       {{"K", 50, 30, 800}, {"Q", 2, 0, 900}, {"E", 50, 48, 300}, {"T", 50, 46, 400}},
       "KQTE"},
      {"enough misses do outrank it", {{"K", 50, 30, 800}, {"Q", 20, 4, 900}, {"E", 50, 48, 300}}, "QKE"},
      {"a tie goes to the slower median",
       {{"A", 50, 40, 500}, {"N", 50, 40, 700}, {"E", 50, 49, 300}},
       "NAE"},
      {"a tie in both goes to the character's order", {{"N", 10, 5, 500}, {"A", 10, 5, 500}}, "AN"},
      {"characters without answers are left out", {{"A", 0, 0, 0}, {"B", 3, 1, 500}, {"C", 3, 3, 500}}, "BC"},
  };
  for (const Case& c : cases) {
    std::string order;
    for (const RecentAnswers& r : weakestFirst(c.characters)) order += r.character;
    EXPECT_EQ(order, c.weakestFirst) << c.name;
  }
}

TEST(WeakestCharacters, ThePriorIsTheLearnersOwnAccuracy) {
  const std::vector<RecentAnswers> characters = {{"A", 40, 30, 0}, {"B", 10, 10, 0}};
  EXPECT_DOUBLE_EQ(priorAccuracy(characters), 0.8);
  EXPECT_DOUBLE_EQ(weakness(characters[0], 0.8), (30 + 8.0) / 50);
  EXPECT_DOUBLE_EQ(priorAccuracy({}), 0.5);
}

TEST_F(ProgressReportTest, TheReportListsCharactersWeakestFirstAndTheLastPracticeDays) {
  practised();
  const std::string report = progressReport(summary(), ReportStyle{}, 0);
  std::istringstream lines(report);
  std::vector<std::string> rows;
  for (std::string line; std::getline(lines, line);) {
    EXPECT_LT(line.size(), 80u) << line;
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
    rows.push_back(line);
  }
  ASSERT_GE(rows.size(), 15u);
  EXPECT_EQ(rows[0], "362 answers in 5 runs in all, 75% right.");
  EXPECT_EQ(rows[3], "  char  answers  accuracy  last 50  last 7 days  median time  trend");
  // K: 60% over all and its last 50 (all of them within the week, recognised in 0.8 s, the same
  // accuracy as before: no trend); Q: two misses yesterday, nothing before.
  EXPECT_EQ(rows[4], "  K         200       60%      60%          60%       0.80 s     +0");
  EXPECT_EQ(rows[5], "  Q           2        0%       0%           0%       1.20 s      -");
  EXPECT_EQ(rows[6], "  T          60       93%      92%          93%       0.40 s      -");
  EXPECT_EQ(rows[7], "  E         100       97%      94%          97%       0.30 s      -");
  EXPECT_EQ(rows[9], "Practice days (the last 4)");
  EXPECT_EQ(rows[11], "  2026-12-06 Sun     1      150       60%       0.90 s   20");
  EXPECT_EQ(rows[14], "  2027-01-14 Thu     2       62       90%       0.40 s   20");
  EXPECT_EQ(rows[16], "  accuracy ..@#  60% to 97%, oldest first");
}

TEST_F(ProgressReportTest, SinceNarrowsEverythingToItsDays) {
  practised();
  const ProgressSummary recent = summary(7);
  EXPECT_EQ(recent.answers, 212);
  EXPECT_EQ(recent.days.size(), 3u);
  const std::string report = progressReport(recent, ReportStyle{}, 7);
  EXPECT_NE(report.find("212 answers in 4 runs in the last 7 days"), std::string::npos);
  EXPECT_NE(report.find("  K          50       60%"), std::string::npos);
}

TEST_F(ProgressReportTest, ColoursWrapTheFiguresWithoutMovingAColumn) {
  practised();
  const ReportStyle colours{
      .heading = "<b>", .good = "<g>", .fair = "<y>", .poor = "<r>", .reset = "</>", .blocks = true};
  std::string report = progressReport(summary(), colours, 0);
  EXPECT_NE(report.find("<b>Characters, weakest first</>"), std::string::npos);
  EXPECT_NE(report.find("<r>60%</>"), std::string::npos);
  EXPECT_NE(report.find("<g>97%</>"), std::string::npos);
  EXPECT_NE(report.find("▁▁█▇"), std::string::npos);
  for (const char* mark : {"<b>", "<g>", "<y>", "<r>", "</>"}) {
    for (size_t at = 0; (at = report.find(mark)) != std::string::npos;) {
      report.erase(at, std::string(mark).size());
    }
  }
  EXPECT_NE(report.find("  K         200       60%      60%"), std::string::npos);
}

TEST_F(ProgressReportTest, TheCommandSaysWhenNothingIsKeptAndRefusesWrongOptions) {
  struct Case {
    std::vector<std::string> arguments;
    const char* setting;  // DITDAH_PROGRESS
    int status;
    std::string out;  // how standard output starts
    std::string err;
  };
  const std::string missing = (folder / "none.sqlite").string();
  const Case cases[] = {
      {{},
       missing.c_str(),
       0,
       "No answers kept yet (in " + missing + ").\nAnswers are kept as you practise",
       ""},
      {{"--since", "3"}, missing.c_str(), 0, "No answers kept in the last 3 days", ""},
      {{}, "off", 0, "No answers are kept: DITDAH_PROGRESS is \"off\".\n", ""},
      {{"--since", "0"},
       missing.c_str(),
       2,
       "",
       "ditdah1: --since takes a number of days from 1 to 36500, not \"0\"\n"},
      {{"--since"},
       missing.c_str(),
       2,
       "",
       "ditdah1: --progress takes --since DAYS and --chart FILE, not \"--since\"\n"},
      {{"--chart", "x.gif"},
       missing.c_str(),
       2,
       "",
       "ditdah1: the chart's file must end in .png, .svg or .pdf: x.gif\n"},
  };
  for (const Case& c : cases) {
    setenv("DITDAH_PROGRESS", c.setting, 1);
    std::ostringstream out, err;
    EXPECT_EQ(progressCommand(c.arguments, out, err), c.status) << c.out << c.err;
    EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
    EXPECT_EQ(err.str(), c.err);
  }
  setenv("DITDAH_PROGRESS", file.c_str(), 1);
  std::ofstream(file) << std::string(4096, 'x');
  std::ostringstream out, err;
  EXPECT_EQ(progressCommand({}, out, err), 1);
  EXPECT_EQ(err.str(), "ditdah1: cannot read " + file.string() + ": file is not a database\n");
}

TEST_F(ProgressReportTest, WeakTakesTheWeakestCharactersOrSaysWhyNot) {
  practised();
  std::ostringstream err;
  EXPECT_EQ(weakestCharacters(file.string(), 8, err), "KQTE");
  EXPECT_EQ(weakestCharacters(file.string(), 2, err), "KQ");
  EXPECT_EQ(err.str(), "");

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string err;
  };
  const std::string none = (folder / "none.sqlite").string();
  const Case cases[] = {
      {{"1"}, 2, "ditdah1: --weak takes a number from 2 to 30, not \"1\"\n"},
      {{"31"}, 2, "ditdah1: --weak takes a number from 2 to 30, not \"31\"\n"},
      {{"8x"}, 2, "ditdah1: --weak takes a number from 2 to 30, not \"8x\"\n"},
      {{"3", "4"}, 2, "ditdah1: --weak takes at most one number\n"},
      {{},
       1,
       "ditdah1: --weak: no answers kept yet in " + none + "; practise with keyboard response on first\n"},
  };
  bool started = false;
  setenv("DITDAH_PROGRESS", none.c_str(), 1);
  for (const Case& c : cases) {
    std::ostringstream errors;
    EXPECT_EQ(weakCommand(c.arguments, errors, [&started](const auto&) { started = true; }), c.status);
    EXPECT_EQ(errors.str(), c.err);
  }
  EXPECT_FALSE(started);
}

TEST(WeakStartUp, TheWeakestBecomeCustomGroupThreeAloneAsIfSetInTheMenus) {
  ScriptedPractice practice;
  practice.program.setStartUpChanges([](practice::Setup& setup) { practiseWeakest(setup, "KQTE"); });
  practice.platform.type("q");
  try {
    practice.program.run();
  } catch (const console::ScriptExhausted&) {
    // the notice waits for a key at the end
  }
  practice::Setup expected = practice::defaultSetup();
  for (size_t g = 1; g <= 6; ++g) expected.groupSelected[g] = practice::YesNo::No;
  expected.customSelected[3] = practice::YesNo::Yes;
  expected.customChars[3] = "KQTE";
  expected.practiceChars = "KQTE";
  expected.characterSource = practice::Source::Group;
  expected.keyboardResponse = practice::YesNo::Yes;
  expected.videoDisplay = practice::Display::Missed;
  EXPECT_EQ(practice.program.setup(), expected);
}

}  // namespace
