// The report, the weakest characters and --weak, from a progress file written the way a
// practice program writes it, at moments the test chooses.
#include "practice/progress/progress_report.h"

#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "practice/progress/progress_command.h"
#include "practice/progress/progress_reader.h"
#include "practice/progress/progress_recorder.h"
#include "progress/progress_db.h"
#include "support/practice_fixture.h"

namespace {

using namespace practice::progress;

// This moment is 08:00 UTC, so a batch a whole number of days back also starts at 08:00 UTC. With
// answers one second apart, even 250 of them end within five minutes and stay on the same UTC day.
constexpr double kNow = 1.8e9;  // 2027-01-15
constexpr double kDay = 86400;

// Answers of one character: `answers` of them, the first `hits` right, `daysAgo` before kNow,
// one a second, each recognised in `ms`.
struct Answers {
  // A bare pointer that is not copied here, so the text must outlive the call to keep. Literals
  // do; a temporary string would not.
  const char* character;
  int answers;
  // Right answers come first and misses last, so the most recent answers hold the misses. With 60
  // answers and 56 hits, the last 50 hold 46 hits, which is 92% against 93% over all.
  int hits;
  double daysAgo;
  int ms;
  const char* missedAs = "5";
  // Empty for a clean run. With text here the report counts the run as on the air.
  const char* band = "";
  bool repetitions = false;  // a repetition after each miss, typed right
};

// Each test gets its own scratch folder and a store that does not exist until keep writes it, so
// no test sees another's answers.
class ProgressReportTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = progress_testing::scratchFolder();
  std::filesystem::path file = folder / "progress.sqlite";
  ~ProgressReportTest() override {
    // Some tests point this variable at files in their own folder. The environment belongs to the
    // whole process, so a value left behind would reach the tests that run later.
    unsetenv("DITDAH_PROGRESS");
    std::filesystem::remove_all(folder);
  }

  // Writes each batch as one run through the real recorder. It returns void because the ASSERT at
  // its end needs that; when it fails it leaves only this function, and the calling test goes on.
  void keep(const std::vector<Answers>& batches) {
    double at = 0;
    // The recorder reads its time through this lambda, so changing `at` moves its clock. `at` is
    // declared first and therefore outlives the recorder that refers to it.
    ProgressRecorder recorder(file, [&at] { return at; });
    for (const Answers& batch : batches) {
      // Sets the clock afresh for each batch, so batches need not be listed in order of time. A
      // batch with daysAgo 40 starts on 2026-12-06.
      at = kNow - batch.daysAgo * kDay;
      recorder.runStarted({.elementRate = 20,
                           .pauseRate = 12,
                           .toneFrequency = 700,
                           .source = "GROUP",
                           .characters = batch.character,
                           .band = batch.band});
      for (int i = 0; i < batch.answers; ++i) {
        // The clock moves before the answer is scored, so the first answer falls one second after
        // the start of the run and no two first answers of a batch share a time.
        at += 1;
        recorder.answerScored({.sent = batch.character,
                               .typed = i < batch.hits ? batch.character : batch.missedAs,
                               .hit = i < batch.hits,
                               .repetition = false,
                               .tabPresses = 0,
                               .recognitionSeconds = batch.ms / 1000.0});
        // The repetition is typed right in 0.2 s without moving the clock. Both its accuracy and
        // its speed differ from the miss before it, so counting it as a first answer would show in
        // the figures.
        if (batch.repetitions && i >= batch.hits) {
          recorder.answerScored({.sent = batch.character,
                                 .typed = batch.character,
                                 .hit = true,
                                 .repetition = true,
                                 .tabPresses = 0,
                                 .recognitionSeconds = 0.2});
        }
      }
      recorder.runEnded();
    }
    // An empty note means the recorder had no trouble to report. Without this check a store that
    // failed to open would show up later as puzzling figures.
    ASSERT_EQ(recorder.afterEndNote(), "");
  }

  // Reads the store back as of kNow rather than the real date, so the day columns stay fixed. A
  // sinceDays of 0 takes in the whole history. The file is opened for reading, so keep has to come
  // first.
  ProgressSummary summary(int sinceDays = 0) {
    WaitBudget budget;
    auto store = openForReading(file, budget);
    return readProgress(*store, kNow, sinceDays);
  }

  // A learner who knows E and T well, misses K often over many answers, and has met Q twice.
  void practised() {
    // In all 362 answers with 90 + 30 + 97 + 56 + 0 = 273 right, which is 75%. K's misses are 60 +
    // 20 = 80, all typed as R. Several tests below depend on these totals, so a change here means
    // working out their expected figures again.
    keep({{"K", 150, 90, 40, 900, "R"},
          {"K", 50, 30, 3, 800, "R"},
          {"E", 100, 97, 2, 300},
          {"T", 60, 56, 1, 400},
          {"Q", 2, 0, 1, 1200}});
  }
};

TEST(WeakestCharacters, TheLowestSmoothedAccuracyOfTheLastAnswersComesFirst) {
  // Each character is given as its text, recent answers, hits, median milliseconds and, where it
  // matters, days since it was last practised.
  struct Case {
    const char* name;
    std::vector<RecentAnswers> characters;
    std::string weakestFirst;
  };
  // In the first case the learner's accuracy is 124/152, about 0.816. Smoothing with 30 answers at
  // that rate gives K (30 + 24.5)/80 = 0.68 and Q (0 + 24.5)/32 = 0.76, so K comes first although
  // Q was never right. In the second case Q has 20 answers, and its 0.49 falls below K's 0.63.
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
      {"met twice and missed twice ranks below missed 40 times in 200, the learner at 90%",
       {{"A", 2, 0, 500}, {"B", 50, 40, 500}, {"E", 50, 48, 500}, {"T", 50, 47, 500}, {"I", 50, 46, 500}},
       "BAITE"},
      {"one not practised for three weeks ranks above one as weak today",
       {{"B", 50, 40, 500, 0}, {"N", 50, 40, 500, 21}, {"E", 50, 48, 500, 0}},
       "NBE"},
      {"idleness does not lift a character known well above a weak one",
       {{"B", 50, 40, 500, 0}, {"N", 50, 49, 500, 365}},
       "BN"},
  };
  for (const Case& c : cases) {
    std::string order;
    // Joins the ranked characters into one string, so a single comparison checks both the order
    // and which characters were left out.
    for (const RecentAnswers& r : weakestFirst(c.characters)) order += r.character;
    EXPECT_EQ(order, c.weakestFirst) << c.name;
  }
}

TEST(WeakestCharacters, ThePriorIsTheLearnersOwnAccuracy) {
  const std::vector<RecentAnswers> characters = {{"A", 40, 30, 0}, {"B", 10, 10, 0}};
  // The hits are pooled: 40 right of 50 answers is 0.8. Averaging the two characters' own rates,
  // 75% and 100%, would give 0.875 and let a rarely met character weigh as much as a common one.
  EXPECT_DOUBLE_EQ(priorAccuracy(characters), 0.8);
  // The prior counts as 30 further answers: 0.8 * 30 = 24 hits are added to the 30, and 30 answers
  // to the 40. A lower result means a weaker character.
  EXPECT_DOUBLE_EQ(weakness(characters[0], 0.8), (30 + 24.0) / 70);
  // With no answers there is no rate to take, so the prior is one half instead of 0/0.
  EXPECT_DOUBLE_EQ(priorAccuracy({}), 0.5);
}

// The whole text is compared, so any change to wording, spacing or rounding shows here. T and E
// have lower figures under "last 50" than over all because their misses come at the end of the
// batch. The runs of Q and T fall on one day, giving 56 of 62, or 90%, on 2027-01-14.
TEST_F(ProgressReportTest, TheReportListsCharactersWeakestFirstTheConfusionsAndTheLastPracticeDays) {
  practised();
  const std::string report = progressReport(summary(), ReportStyle{}, 0);
  std::istringstream lines(report);
  for (std::string line; std::getline(lines, line);) {
    // Each line has to fit an 80-column terminal without wrapping.
    EXPECT_LT(line.size(), 80u) << line;
    // The default style has no colour codes, so no escape character may reach the output.
    EXPECT_EQ(line.find('\x1b'), std::string::npos) << line;
  }
  // K: 60% over all and its last 50 (all of them within the week, recognised in 0.8 s, the same
  // accuracy as before: no trend); Q: two misses yesterday, nothing before.
  EXPECT_EQ(report,
            "362 first answers in 5 runs in all, 75% right.\n"
            "Accuracy counts first answers: 0 repetitions and answers after Tab not counted.\n"
            "\n"
            "Characters, weakest first\n"
            "  char  answers  accuracy  last 50  last 7 days  median time  trend\n"
            "  K         200       60%      60%          60%       0.80 s      0\n"
            "  Q           2        0%       0%           0%       1.20 s      -\n"
            "  T          60       93%      92%          93%       0.40 s      -\n"
            "  E         100       97%      94%          97%       0.30 s      -\n"
            "\n"
            "Most frequent confusions (sent heard as typed: times)\n"
            "  K heard as R: 80        T heard as 5: 4         E heard as 5: 3\n"
            "  Q heard as 5: 2\n"
            "\n"
            "Practice days (the last 4)\n"
            "  day             runs  answers  accuracy  median time  wpm\n"
            "  2026-12-06 Sun     1      150       60%       0.90 s   20\n"
            "  2027-01-12 Tue     1       50       60%       0.80 s   20\n"
            "  2027-01-13 Wed     1      100       97%       0.30 s   20\n"
            "  2027-01-14 Thu     2       62       90%       0.40 s   20\n"
            "\n"
            "  accuracy ..@#  60% to 97%, oldest first\n");
}

// Repetitions after a miss and answers after Tab are kept but are no answers of their own: a
// learner who misses H as 5 ten times and gets each repetition right is at 0% on H, not 50%.
TEST_F(ProgressReportTest, OnlyFirstAnswersCountAndTheConfusionsAreTheirMisses) {
  // First answers are 10 + 30 + 20 = 60. The ten misses of H bring ten repetitions, which with the
  // two answers after Tab below make the 12 not counted. Characters appear both as sent and as
  // typed, so swapping the two sides of a confusion would be noticed.
  keep({{"H", 10, 0, 2, 500, "5", "", true}, {"S", 30, 27, 1, 400, "H"}, {"5", 20, 20, 1, 600}});
  {
    // Two answers after Tab: kept, not counted.
    double at = kNow;
    // Here the clock moves itself on by one second at each reading.
    ProgressRecorder recorder(file, [&at] { return at += 1; });
    recorder.runStarted({});
    for (int i = 0; i < 2; ++i) {
      // A miss typed as 5, which S has nowhere else. If answers after Tab were counted, a third
      // confusion would appear and the size check below would fail.
      recorder.answerScored({.sent = "S",
                             .typed = "5",
                             .hit = false,
                             .repetition = false,
                             .tabPresses = 1,
                             .recognitionSeconds = 0.3});
    }
    recorder.runEnded();
  }
  const ProgressSummary s = summary();
  EXPECT_EQ(s.answers, 60);
  EXPECT_EQ(s.notCounted, 12);
  ASSERT_EQ(s.characters.front().character, "H");
  EXPECT_EQ(s.characters.front().answers, 10);
  EXPECT_EQ(s.characters.front().hits, 0);
  ASSERT_EQ(s.confusions.size(), 2u);
  // Sent, typed and count are joined into one text: H heard as 5 ten times reads "H510".
  EXPECT_EQ(s.confusions[0].sent + s.confusions[0].typed + std::to_string(s.confusions[0].count), "H510");
  EXPECT_EQ(s.confusions[1].sent + s.confusions[1].typed + std::to_string(s.confusions[1].count), "SH3");
  const std::string report = progressReport(s, ReportStyle{}, 0);
  EXPECT_NE(report.find("Accuracy counts first answers: 12 repetitions and answers after Tab not counted.\n"),
            std::string::npos);
  EXPECT_NE(report.find("  H heard as 5: 10        S heard as H: 3\n"), std::string::npos) << report;
  // The store keeps every answer, repetitions and Tabs included.
  EXPECT_EQ(progress_testing::count(file, "SELECT count(*) FROM answers"), 72);
}

// A is missed 20 times, B 21 and so on up to L with 31. The ten largest counts run from L down to
// C with 22, so A and B drop out.
TEST_F(ProgressReportTest, TheTenMostFrequentConfusionsAreShown) {
  std::vector<Answers> batches;
  const std::string characters = "ABCDEFGHIJKL";
  for (size_t i = 0; i < characters.size(); ++i) {
    // Answers keeps only pointers, so the one-letter strings must live until keep has run. The
    // static array holds them past the loop body, and its size must match the twelve characters
    // above.
    static std::string names[12];
    names[i] = characters.substr(i, 1);
    batches.push_back({names[i].c_str(), static_cast<int>(20 + i), 0, 1, 500, "5"});
  }
  keep(batches);
  const ProgressSummary s = summary();
  ASSERT_EQ(s.confusions.size(), 10u);
  EXPECT_EQ(s.confusions.front().sent, "L");
  EXPECT_EQ(s.confusions.front().count, 31);
  EXPECT_EQ(s.confusions.back().sent, "C");
}

TEST_F(ProgressReportTest, SinceNarrowsEverythingToItsDays) {
  practised();
  // The K run of 40 days ago falls outside the week. That leaves 50 + 100 + 60 + 2 = 212 answers
  // in four runs on three days, and K's median becomes the 0.80 s of its later run alone.
  const ProgressSummary recent = summary(7);
  EXPECT_EQ(recent.answers, 212);
  EXPECT_EQ(recent.days.size(), 3u);
  const std::string report = progressReport(recent, ReportStyle{}, 7);
  EXPECT_NE(report.find("212 first answers in 4 runs in the last 7 days"), std::string::npos);
  // Over the last 7 days, "last 7 days" would repeat "accuracy", and no trend can be told.
  EXPECT_NE(report.find("  char  answers  accuracy  last 50  median time\n"
                        "  K          50       60%      60%       0.80 s\n"),
            std::string::npos)
      << report;
  // Over 30 days, the columns tell apart again.
  EXPECT_NE(progressReport(summary(30), ReportStyle{}, 30).find("last 7 days  median time  trend\n"),
            std::string::npos);
}

TEST_F(ProgressReportTest, ColoursWrapTheFiguresWithoutMovingAColumn) {
  practised();
  // Visible marks stand in for terminal codes, so the test can find them and take them out again.
  // With blocks set, the sparkline uses block characters instead of the plain ones.
  const ReportStyle colours{
      .heading = "<b>", .good = "<g>", .fair = "<y>", .poor = "<r>", .reset = "</>", .blocks = true};
  std::string report = progressReport(summary(), colours, 0);
  EXPECT_NE(report.find("<b>Characters, weakest first</>"), std::string::npos);
  EXPECT_NE(report.find("<r>60%</>"), std::string::npos);
  EXPECT_NE(report.find("<g>97%</>"), std::string::npos);
  EXPECT_NE(report.find("▁▁█▇"), std::string::npos);
  // Once the marks are gone, the row of K must have the spacing of the uncoloured report. Padding
  // worked out from text that included the marks would leave the columns shifted.
  for (const char* mark : {"<b>", "<g>", "<y>", "<r>", "</>"}) {
    // Each search starts from the beginning again, and each pass erases one mark, so the loop ends
    // when none is left.
    for (size_t at = 0; (at = report.find(mark)) != std::string::npos;) {
      report.erase(at, std::string(mark).size());
    }
  }
  EXPECT_NE(report.find("  K         200       60%      60%"), std::string::npos);
}

// K has 224 of 250 right in both runs, 89.6% each time. On the air that is 90%; the clean runs
// have 224 + 225 + 0 of 505, or 89%. The sparkline shows the days of K, K and E, while T's day
// with 5 answers is below the 20 it takes to be drawn.
TEST_F(ProgressReportTest, FiguresTrendsAndTheSparklineReadTheWayTheyAreShown) {
  // K: 89.6% is shown as 90% and coloured as 90% is; its trend rounds to nothing: "0", never
  // "-0". A day of 5 answers is left out of the sparkline, days half a point apart are not drawn
  // as far apart as they can be, and runs on the air are told apart.
  keep({{"K", 250, 224, 20, 500},
        {"K", 250, 224, 3, 500, "5", "noise 6, qsb moderate"},
        {"E", 250, 225, 2, 500},
        {"T", 5, 0, 1, 500}});
  const ReportStyle colours{.heading = "", .good = "<g>", .fair = "<y>", .poor = "<r>", .reset = "</>"};
  const std::string report = progressReport(summary(), colours, 0);
  EXPECT_NE(report.find("<g>90%</>"), std::string::npos) << report;
  // Looks for the mismatch itself: a figure rounded up to 90% but coloured by its unrounded 89.6%.
  EXPECT_EQ(report.find("<y>90%</>"), std::string::npos) << report;
  EXPECT_EQ(report.find("-0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("0.50 s      0\n"), std::string::npos) << report;
  EXPECT_NE(report.find("1 run, 90% right; clean: 89% right.\n"), std::string::npos) << report;
  EXPECT_NE(report.find("On the air (band conditions): 1 run"), std::string::npos) << report;
  // Runs all on the air have no clean figure.
  ProgressSummary air = summary();
  // Making the on-air totals equal to the overall ones leaves zero clean runs and answers, so the
  // report has to use words where a percentage would divide by zero.
  air.airRuns = air.runs;
  air.airAnswers = air.answers;
  air.airHits = air.hits;
  EXPECT_NE(progressReport(air, ReportStyle{}, 0).find("; no clean runs.\n"), std::string::npos);
  EXPECT_NE(report.find("  accuracy ==+  90%, oldest first\n  (1 day under 20 answers left out)\n"),
            std::string::npos)
      << report;
}

TEST_F(ProgressReportTest, NoColourWhereNoColorIsSet) {
  setenv("NO_COLOR", "1", 1);
  const ReportStyle style = styleFor(STDOUT_FILENO);
  // Removed before the check, so the setting does not reach later tests.
  unsetenv("NO_COLOR");
  EXPECT_EQ(style.good + style.fair + style.poor + style.heading + style.reset, "");
}

// The status tells the outcomes apart: 0 when there is simply nothing to show, 2 for arguments the
// command refuses, 1 when a chart or a store fails.
TEST_F(ProgressReportTest, TheCommandSaysWhenNothingIsKeptAndRefusesWrongOptions) {
  struct Case {
    std::vector<std::string> arguments;
    const char* setting;  // DITDAH_PROGRESS
    int status;
    std::string out;  // how standard output starts
    std::string err;
  };
  const std::string missing = (folder / "none.sqlite").string();
  const std::string fifo = (folder / "fifo.png").string();
  // The name ends in .png so that it passes the check of the ending and reaches the check of the
  // file itself. Opening a FIFO for writing waits until something reads it, so the command has to
  // refuse it rather than hang the test.
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The store is missing in the refused cases too, yet the answer is about the option, so
  // arguments are judged before the lack of answers is reported. A chart path that cannot be
  // written is likewise reported although there is nothing to draw.
  const Case cases[] = {
      {{},
       missing.c_str(),
       0,
       "No answers kept yet in\n  " + missing + "\nAnswers are kept as you practise",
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
      {{"--chart", "no-such-folder/x.png"},
       missing.c_str(),
       1,
       "",
       "ditdah1: cannot draw the chart no-such-folder/x.png: Path not found\n"},
      {{"--chart", fifo},
       missing.c_str(),
       1,
       "",
       "ditdah1: cannot draw the chart " + fifo + ": Bad file name\n"},

  };
  for (const Case& c : cases) {
    setenv("DITDAH_PROGRESS", c.setting, 1);
    std::ostringstream out, err;
    EXPECT_EQ(progressCommand(c.arguments, out, err), c.status) << c.out << c.err;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) {
      // Lines holding the scratch path are exempt from the width limit, since the length of that
      // path depends on the machine.
      if (line.find(missing) == std::string::npos) {
        EXPECT_LT(line.size(), 80u) << line;
      }
    }
    // Finding the text at position 0 makes this a test of how the output starts; the error text
    // below is compared in full.
    EXPECT_EQ(out.str().rfind(c.out, 0), 0u) << out.str();
    EXPECT_EQ(err.str(), c.err);
  }
  setenv("DITDAH_PROGRESS", file.c_str(), 1);
  // The text lacks the header of an SQLite database. The temporary stream is closed at the end of
  // this statement, so the file is complete before the command reads it.
  std::ofstream(file) << std::string(4096, 'x');
  std::ostringstream out, err;
  EXPECT_EQ(progressCommand({}, out, err), 1);
  EXPECT_EQ(err.str(),
            "ditdah1: cannot read " + file.string() + ": the file is damaged (file is not a database)\n");
}

TEST_F(ProgressReportTest, WeakTakesTheWeakestCharactersOrSaysWhyNot) {
  practised();
  std::ostringstream err;
  // Asking for 8 when only four characters have answers gives those four, weakest first; asking
  // for 2 cuts the same order short.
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
  setenv("DITDAH_PROGRESS", none.c_str(), 1);
  for (const Case& c : cases) {
    std::ostringstream errors;
    // Starts at 0, so the expected 1 or 2 can only come from the call.
    int status = 0;
    EXPECT_EQ(weakCommand(c.arguments, errors, status), std::nullopt);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(errors.str(), c.err);
  }
}

TEST(WeakStartUp, TheWeakestBecomeCustomGroupThreeAloneAsIfSetInTheMenus) {
  ScriptedPractice practice;
  // The change is registered before run, because it is applied to the setup while the program
  // starts.
  practice.program.setStartUpChanges([](practice::Setup& setup) { practiseWeakest(setup, "KQTE"); });
  practice.platform.type("q");
  try {
    practice.program.run();
  } catch (const console::ScriptExhausted&) {
    // the notice waits for a key at the end
  }
  // Starts from the defaults and changes only what practising the weakest should change. Comparing
  // the whole setup then also catches a field altered by mistake.
  practice::Setup expected = practice::defaultSetup();
  // The groups count from 1. With all six off and only custom group 3 on, the practice characters
  // are exactly that group's.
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
