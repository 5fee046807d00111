// The Koch course: the lesson the answers kept have reached, the group it practises, the line
// that says where it stands, and the introduction of a new character; from stores written the
// way a practice program writes them.
#include <fstream>
#include <map>
#include <sstream>

#include "practice/progress/course_command.h"
#include "practice/progress/progress_recorder.h"
#include "practice/run_fixture.h"
#include "progress/progress_db.h"
#include "support/practice_fixture.h"

namespace {

using namespace practice::progress;

// `answers` first answers of `character`, the misses first and then `hits` right ones; or, as
// repetitions or after Tab, answers that are not first answers.
struct Batch {
  char character;
  int answers;
  int hits;
  bool repetition = false;
  int tabs = 0;
};

class CourseTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = progress_testing::scratchFolder();
  std::filesystem::path file = folder / "progress.sqlite";
  CourseTest() { setenv("DITDAH_PROGRESS", file.c_str(), 1); }
  ~CourseTest() override {
    unsetenv("DITDAH_PROGRESS");
    std::filesystem::remove_all(folder);
  }

  void keep(const std::vector<Batch>& batches, const std::string& source = "COURSE") {
    double at = 1.8e9;
    ProgressRecorder recorder(file, [&at] { return at += 1; });
    recorder.runStarted({.elementRate = 20,
                         .pauseRate = 12,
                         .toneFrequency = 700,
                         .source = source,
                         .characters = "",
                         .band = ""});
    for (const Batch& b : batches) {
      for (int i = 0; i < b.answers; ++i) {
        const bool hit = i >= b.answers - b.hits;
        const std::string sent(1, b.character);
        recorder.answerScored({.sent = sent,
                               .typed = hit ? sent : "5",
                               .hit = hit,
                               .repetition = b.repetition,
                               .tabPresses = b.tabs,
                               .recognitionSeconds = 0.4});
      }
    }
    recorder.runEnded();
    ASSERT_EQ(recorder.afterEndNote(), "");
  }

  CourseStart start(const std::optional<std::string>& order = std::nullopt) {
    std::ostringstream err;
    CourseOutcome outcome = courseCommand(order, err);
    EXPECT_EQ(err.str(), "");
    EXPECT_EQ(outcome.status, 0);
    return outcome.start.value_or(CourseStart{});
  }
};

TEST_F(CourseTest, TheLessonFollowsTheFirstAnswersKept) {
  struct Case {
    const char* name;
    std::vector<Batch> answers;
    std::optional<std::string> order;
    std::string group;      // custom group 3
    std::string introduce;  // characters not heard yet
    std::string line;       // after the end
  };
  const Case cases[] = {
      {"a new learner",
       {},
       std::nullopt,
       "KMM",
       "KM",
       "Lesson 1 (K M): K not heard yet, M not heard yet; U joins when both are at 90 % of 50"},
      {"passed",
       {{'K', 50, 50}, {'M', 50, 46}},
       std::nullopt,
       "KMUU",
       "U",
       "Lesson 2 (K M U): K 100 % of the last 50, M 92 % of the last 50, U not heard yet; R joins when all "
       "are at 90 % of 50"},
      {"not passed by count",
       {{'K', 60, 60}, {'M', 49, 49}},
       std::nullopt,
       "KMM",
       "",
       "Lesson 1 (K M): K 100 % of the last 50, M 100 % of 49 so far; U joins when both are at 90 % of 50"},
      {"not passed by accuracy",
       {{'K', 50, 44}, {'M', 50, 50}},
       std::nullopt,
       "KM",
       "",
       "Lesson 1 (K M): K 88 %, M 100 % of the last 50; U joins when both are at 90 %"},
      {"the last 50 count, not the first misses",
       {{'K', 100, 70}, {'M', 50, 50}},
       std::nullopt,
       "KMUU",
       "U",
       ""},
      {"repetitions and answers after Tab are not first answers",
       {{'K', 50, 50}, {'M', 50, 50}, {'M', 30, 0, true}, {'K', 20, 0, false, 1}},
       std::nullopt,
       "KMUU",
       "U",
       ""},
      {"an own order", {{'E', 50, 50}, {'I', 50, 50}, {'K', 50, 0}}, "EISH", "EISS", "S", ""},
      {"a character fallen back weighs more again, the lesson stays",
       {{'K', 50, 50}, {'M', 50, 50}, {'U', 50, 50}, {'K', 20, 5}},
       std::nullopt,
       "KKMURR",
       "R",
       "Lesson 3 (K M U R): K 70 % of the last 50, M 100 % of the last 50, U 100 % of the last 50, R not "
       "heard "
       "yet; E joins when all are at 90 % of 50"},
      {"the newest weighs more until its 50 answers",
       {{'K', 50, 50}, {'M', 50, 50}, {'U', 30, 30}},
       std::nullopt,
       "KMUU",
       "",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(file);
    keep(c.answers);
    const CourseStart course = start(c.order);
    EXPECT_EQ(course.group, c.group);
    EXPECT_EQ(course.introduce, c.introduce);
    if (!c.line.empty()) {
      EXPECT_EQ(courseAfterEndLine(file), "ditdah1: " + c.line);
    }
  }
}

// A lesson passed in the session is said first; the report begins with the lesson.
TEST_F(CourseTest, APassedLessonIsSaidAfterTheEndAndTheReportBeginsWithTheLesson) {
  keep({{'K', 50, 50}, {'M', 50, 47}});
  EXPECT_EQ(start().lesson, 2);
  EXPECT_EQ(
      courseAfterEndLine(file, 1),
      "ditdah1: Lesson 1 passed: U joins at the next --course. Lesson 2 (K M U): K 100 % of the last 50, M "
      "94 % of the last 50, U not heard yet; R joins when all are at 90 % of 50");
  EXPECT_EQ(courseAfterEndLine(file, 2).rfind("ditdah1: Lesson 2 (K M U): ", 0), 0u);
  WaitBudget budget;
  auto store = openForReading(file, budget);
  ASSERT_TRUE(store);
  EXPECT_EQ(courseReport(readCourse(*store, "")),
            "Koch course: lesson 2 (K M U); next: R\n"
            "  K 100% ready   M 94% ready    U 0/50\n"
            "  (of the last 50 first answers; n/50 counts them until there are 50. The next\n"
            "  character joins when every one is ready: 90 % of its last 50 right.)\n\n");
}

TEST_F(CourseTest, AnOwnOrderIsCheckedAndKeptForTheNextCourse) {
  struct Case {
    const char* order;
    std::string problem;
  };
  const Case cases[] = {
      {"kmu", "\"k\" is not a character of the Morse table (use upper case)"},
      {"KMK", "\"K\" stands in it twice"},
      {"K", "it needs at least two characters"},
      {"KM!", "\"!\" is not a character of the Morse table"},
      {"K\x1b", "it holds a character that is not in the Morse table"},
  };
  for (const Case& c : cases) {
    std::ostringstream err;
    const CourseOutcome outcome = courseCommand(std::string(c.order), err);
    EXPECT_FALSE(outcome.start);
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(err.str(),
              "ditdah1: --course-order takes the characters of the Morse table, each at most once: " +
                  c.problem + "\n");
  }
  EXPECT_FALSE(std::filesystem::exists(file)) << "a refused order writes nothing";

  EXPECT_EQ(start(std::string("EISH5")).group, "EII");
  keep({{'E', 50, 50}, {'I', 50, 50}}, "GROUP");
  EXPECT_EQ(start().group, "EISS");  // --course alone goes on with the order kept
  EXPECT_EQ(fullOrder("EISH5").size(), kTableCharacters.size());
  EXPECT_EQ(fullOrder("").substr(0, kKochOrder.size()), kKochOrder);
  EXPECT_EQ(fullOrder("").substr(kKochOrder.size()), "+-");
}

TEST(CourseGroup, ALongLessonKeepsToThirtyCharactersAndLeavesOutTheBestKnown) {
  CourseTally tally(fullOrder(""));
  const std::string order = fullOrder("");
  // Every character of the order known but the last one, which has not been heard; the first,
  // K, has fallen back.
  for (size_t i = 0; i + 1 < order.size(); ++i) {
    for (int n = 0; n < kPassAnswers; ++n) tally.add(order[i], true);
  }
  for (int n = 0; n < 20; ++n) tally.add('K', n < 5);
  const Lesson lesson = tally.lesson();
  EXPECT_EQ(lesson.characters, order);
  const std::string group = lessonGroup(lesson);
  EXPECT_EQ(group.size(), kMostGroupCharacters);
  EXPECT_EQ(std::count(group.begin(), group.end(), 'K'), 2);
  EXPECT_EQ(std::count(group.begin(), group.end(), '-'), 2);  // the newest
}

// The group's weighting as the practice run's draw gives it, over a few thousand characters.
// The draw never sends a character twice in a row, so a character standing twice in five comes
// a third of the time (not two fifths); the others 2/9 each, where without the weighting each
// would come a quarter of the time.
TEST_F(CourseTest, TheNewestCharacterIsDrawnMoreOftenThanTheOthers) {
  keep({{'K', 50, 50}, {'M', 50, 50}, {'U', 50, 50}});
  const CourseStart course = start();
  ASSERT_EQ(course.group, "KMURR");
  ScriptedPractice practice;
  practice.program.SETDEFAULTS();
  practice.program.LOADTABLE();
  practice::Setup& setup = practice.program.setup();
  practiseWeakest(setup, course.group);
  setup.keyboardResponse = practice::YesNo::No;
  setup.speakerOutput = practice::YesNo::No;
  setup.fileOutput = practice::YesNo::Yes;
  setup.outputFileName = "DRAWN.TXT";
  constexpr int kCharacters = 4000;
  setup.characterLimit = kCharacters;
  practice.platform.type(" ", 1e6);  // the key that leaves "Practice is over"
  practice.program.SETTIMING();
  practice.program.MORSELOOP();
  std::ifstream written(practice.platform.workingDirectory() / "DRAWN.TXT");
  const std::string drawn((std::istreambuf_iterator<char>(written)), {});
  std::map<char, int> counts;
  for (const char c : drawn) {
    if (c != ' ') ++counts[c];
  }
  int sent = 0;
  for (const auto& [c, n] : counts) sent += n;
  ASSERT_GE(sent, kCharacters * 3 / 4);  // the blanks between groups count towards the limit
  const auto share = [&](char c) { return static_cast<double>(counts[c]) / sent; };
  EXPECT_NEAR(share('R'), 1.0 / 3, 0.025);
  for (const char c : std::string("KMU")) EXPECT_NEAR(share(c), 2.0 / 9, 0.025) << c;
}

}  // namespace
