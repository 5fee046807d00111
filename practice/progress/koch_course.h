#pragma once
// The Koch course: lessons that add one character at a time. Lesson 1 is the first two
// characters of the order, each lesson adds the next. A lesson is passed when each of its
// characters has at least kPassAnswers first answers and at least kPassHits of its last
// kPassAnswers right, over every run. The lesson is never stored: it is found again each time by
// going through the first answers in the order they were given, moving on whenever the lesson of
// that moment is passed, so a character that later falls back does not undo a lesson passed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace practice::progress {

// The usual Koch order; the Morse table's other characters follow it.
inline constexpr std::string_view kKochOrder = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X";
// Every character of the Morse table, in its order.
inline constexpr std::string_view kTableCharacters = "+,-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ=?";
inline constexpr int kPassAnswers = 50;
inline constexpr int kPassHits = 45;       // 90 % of kPassAnswers
inline constexpr int kFallenPercent = 80;  // below this a known character weighs more again
// What custom group 3 can hold.
inline constexpr size_t kMostGroupCharacters = 30;

// "" when `order` is a course order (characters of the Morse table, upper case, each at most
// once, at least two), else what is wrong with it.
std::string orderProblem(std::string_view order);

// `own` (or the Koch order when empty), then the table's other characters in table order.
std::string fullOrder(std::string_view own);

struct CourseStanding {
  char character = 0;
  std::int64_t answers = 0;  // every first answer
  int lastAnswers = 0;       // of the last kPassAnswers
  int lastHits = 0;
  bool ready() const { return answers >= kPassAnswers && lastHits >= kPassHits; }
  int percent() const;  // of the last answers, rounded; 0 without any
};

struct Lesson {
  int number = 1;                        // 1 is the first two characters
  std::string characters;                // in the order
  char next = 0;                         // the character the next lesson adds; 0 at the end of the order
  bool passed = false;                   // only the last lesson of the order stays passed
  std::vector<CourseStanding> standing;  // of the lesson's characters, in the order
};

// Goes through first answers oldest first.
class CourseTally {
 public:
  explicit CourseTally(std::string order);
  void add(char sent, bool hit);
  Lesson lesson() const;

 private:
  struct Window {
    std::int64_t answers = 0;
    std::uint64_t bits = 0;  // the last kPassAnswers answers, a hit a 1, newest lowest
  };
  bool lessonPassed() const;
  CourseStanding standingOf(char c) const;
  std::string order_;
  size_t size_ = 2;  // characters in the lesson
  Window windows_[128] = {};
};

// The characters of custom group 3 for the lesson: each once, in the order; the newest one twice
// until it has its kPassAnswers first answers, and one that has them but stands below
// kFallenPercent twice again. At most kMostGroupCharacters: in a lesson longer than that, the
// characters that stand best are left out of this run.
std::string lessonGroup(const Lesson& lesson);

// "Lesson 2 (K M): K 96 %, M 84 % of the last 50; U joins when both are at 90 %".
std::string lessonLine(const Lesson& lesson);

}  // namespace practice::progress
