/*
 * Finds the current lesson by replaying first answers and turns it into a practice group and a
 * line of text. CourseTally keeps a window of recent answers for each character and lengthens the
 * lesson whenever all its characters are ready. Its result, a Lesson, is a snapshot that
 * lessonGroup and lessonLine use without going back to the tally. The tally does not check its
 * order: it needs at least two characters, all below 128, which orderProblem and fullOrder
 * provide.
 */
#include "practice/progress/koch_course.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace practice::progress {

namespace {

// The low 50 bits set, one for each answer of the window. The shift is done in 64 bits because 50
// places would overflow an int, and kPassAnswers must stay below 64.
constexpr std::uint64_t kWindowMask = (std::uint64_t{1} << kPassAnswers) - 1;

std::string spaced(const std::string& characters) {
  std::string text;
  for (const char c : characters) {
    if (!text.empty()) text += ' ';
    text += c;
  }
  return text;
}

// A character's figure; `ownWindow` names the answers it is of where they differ between
// characters.
std::string figure(const CourseStanding& s, bool ownWindow) {
  const std::string c(1, s.character);
  if (s.answers == 0) return c + " not heard yet";
  if (s.answers < kPassAnswers) {
    // With 8 right of 10 answers this reads "M 80 % of 10 so far".
    return c + " " + std::to_string(s.percent()) + " % of " + std::to_string(s.answers) + " so far";
  }
  return c + " " + std::to_string(s.percent()) + " %" + (ownWindow ? " of the last 50" : "");
}

}  // namespace

int CourseStanding::percent() const {
  // 45 hits of 50 give 90, and 2 of 3 are rounded to 67. The test keeps a character without
  // answers from dividing by zero.
  return lastAnswers > 0 ? static_cast<int>(std::lround(100.0 * lastHits / lastAnswers)) : 0;
}

std::string orderProblem(std::string_view order) {
  std::string seen;
  for (const char c : order) {
    if (kTableCharacters.find(c) == std::string_view::npos) {
      // Bytes of a UTF-8 sequence fail this test whether char is signed or not, so no broken piece
      // of one is quoted in the message.
      const bool printable = c > ' ' && c < 127;
      return printable ? std::string("\"") + c + "\" is not a character of the Morse table" +
                             (c >= 'a' && c <= 'z' ? " (use upper case)" : "")
                       : std::string("it holds a character that is not in the Morse table");
    }
    if (seen.find(c) != std::string::npos) return std::string("\"") + c + "\" stands in it twice";
    seen += c;
  }
  // The first lesson already takes two characters from the order.
  if (seen.size() < 2) return "it needs at least two characters";
  return {};
}

std::string fullOrder(std::string_view own) {
  std::string order(own.empty() ? kKochOrder : own);
  for (const char c : kTableCharacters) {
    // An own order of "EA" becomes "EA+,-./0" and so on, with E and A skipped when the table
    // reaches them.
    if (order.find(c) == std::string::npos) order += c;
  }
  return order;
}

CourseTally::CourseTally(std::string order) : order_(std::move(order)) {}

void CourseTally::add(char sent, bool hit) {
  const auto index = static_cast<unsigned char>(sent);
  if (index >= 128) return;
  // Answers are also counted for characters that have not joined yet, so one the learner already
  // knows can be ready the moment it joins.
  Window& w = windows_[index];
  ++w.answers;
  // The newest answer enters at the lowest bit, and the mask drops the 51st. A miss is a 0, so
  // counting the set bits gives the hits.
  w.bits = ((w.bits << 1) | (hit ? 1 : 0)) & kWindowMask;
  // Only an answer of the lesson's characters can pass it; a passed lesson moves on at once,
  // and on again if the learner already knew the next character.
  if (order_.substr(0, size_).find(sent) == std::string::npos) return;
  while (size_ < order_.size() && lessonPassed()) ++size_;
}

CourseStanding CourseTally::standingOf(char c) const {
  const Window& w = windows_[static_cast<unsigned char>(c)];
  CourseStanding s;
  s.character = c;
  s.answers = w.answers;
  // After 120 answers this is 50, while `answers` stays 120. With fewer than 50, the unused bits
  // are 0 and add no hits.
  s.lastAnswers = static_cast<int>(std::min<std::int64_t>(w.answers, kPassAnswers));
  s.lastHits = std::popcount(w.bits);
  return s;
}

bool CourseTally::lessonPassed() const {
  for (size_t i = 0; i < size_; ++i) {
    if (!standingOf(order_[i]).ready()) return false;
  }
  return true;
}

Lesson CourseTally::lesson() const {
  Lesson lesson;
  // Two characters make lesson 1, three make lesson 2.
  lesson.number = static_cast<int>(size_) - 1;
  lesson.characters = order_.substr(0, size_);
  lesson.next = size_ < order_.size() ? order_[size_] : 0;
  lesson.passed = lessonPassed();
  for (const char c : lesson.characters) lesson.standing.push_back(standingOf(c));
  return lesson;
}

std::string lessonGroup(const Lesson& lesson) {
  const auto& standing = lesson.standing;
  std::vector<char> twice;
  for (size_t i = 0; i < standing.size(); ++i) {
    const CourseStanding& s = standing[i];
    const bool newest = i + 1 == standing.size();
    // The newest character counts double until it has 50 answers. Any character with a full window
    // does so below 80 %: 39 hits of 50 (78 %) double it, 40 (80 %) do not.
    if ((newest && s.answers < kPassAnswers) || (s.answers >= kPassAnswers && s.percent() < kFallenPercent)) {
      twice.push_back(s.character);
    }
  }
  // In a long lesson, the characters that stand best wait for a later run.
  std::vector<CourseStanding> kept(standing.begin(), standing.end());
  // Leaves places for the second copies, at most half the group. With 40 characters and 4 to
  // double, 26 are kept, and 26 + 4 fill the 30 places.
  const size_t room = kMostGroupCharacters - std::min(twice.size(), kMostGroupCharacters / 2);
  if (kept.size() > room) {
    // Characters not ready come first, then the lower percentages, so the resize drops the best.
    // Only the copy is sorted: the loop below walks `standing` to keep the lesson's order.
    std::stable_sort(kept.begin(), kept.end(), [](const CourseStanding& a, const CourseStanding& b) {
      const bool aReady = a.ready();
      const bool bReady = b.ready();
      if (aReady != bReady) return !aReady;
      return a.percent() < b.percent();
    });
    kept.resize(room);
  }
  std::string group;
  for (const CourseStanding& s : standing) {
    const bool isKept =
        std::any_of(kept.begin(), kept.end(), [&](const auto& k) { return k.character == s.character; });
    if (!isKept) continue;
    group += s.character;
    if (std::find(twice.begin(), twice.end(), s.character) != twice.end() &&
        group.size() < kMostGroupCharacters) {
      twice.erase(std::find(twice.begin(), twice.end(), s.character));
      group += s.character;
    }
  }
  return group.substr(0, kMostGroupCharacters);
}

std::string lessonLine(const Lesson& lesson) {
  // When every window is full, "of the last 50" is said once at the end; otherwise it stands
  // beside each character it applies to. With K at 48 of 50 and M at 8 of 10: "K 96 % of the last
  // 50, M 80 % of 10 so far".
  const bool allHeard = std::all_of(lesson.standing.begin(), lesson.standing.end(),
                                    [](const CourseStanding& s) { return s.answers >= kPassAnswers; });
  std::string line;
  std::string figures;
  // A long lesson names only the characters not ready yet.
  const bool longLesson = lesson.standing.size() > 6;
  if (longLesson) {
    line = "Lesson " + std::to_string(lesson.number) + " (" + std::to_string(lesson.characters.size()) +
           " characters, the newest " + lesson.characters.back() + "): ";
    int ready = 0;
    for (const CourseStanding& s : lesson.standing) ready += s.ready() ? 1 : 0;
    figures = std::to_string(ready) + " ready";
    for (const CourseStanding& s : lesson.standing) {
      if (!s.ready()) figures += ", " + figure(s, true);
    }
  } else {
    line = "Lesson " + std::to_string(lesson.number) + " (" + spaced(lesson.characters) + "): ";
    for (const CourseStanding& s : lesson.standing) {
      if (!figures.empty()) figures += ", ";
      figures += figure(s, !allHeard);
    }
    if (allHeard) figures += " of the last 50";
  }
  line += figures + "; ";
  const std::string who = lesson.standing.size() == 2 ? "both are" : "all are";
  const std::string when = allHeard ? who + " at 90 %" : who + " at 90 % of 50";
  // Without a next character, the line tells how the course ends instead of who joins.
  if (lesson.next == 0) {
    return line + (lesson.passed ? "the whole course is passed" : "the course is passed when " + when);
  }
  return line + std::string(1, lesson.next) + " joins when " + when;
}

}  // namespace practice::progress
