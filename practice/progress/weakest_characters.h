#pragma once
// Which characters a learner knows least: the one definition the report's order and --weak share.
//
// A character's weakness is its accuracy over its last kWindow first answers, pulled towards the
// learner's accuracy over every character by kPriorAnswers imagined answers (a Beta prior, i.e.
// additive smoothing): (hits + kPriorAnswers * prior) / (answers + kPriorAnswers). A character
// answered twice is mostly the learner's usual accuracy, so two misses do not outrank a
// character missed forty times in two hundred (for a learner at 90 %, 0.844 against 0.838:
// the prior must weigh about 26 answers for that, kPriorAnswers gives it some margin). A character
// not practised for a while is taken as weaker than its figure: it loses kIdlePenalty per idle
// week, at most kMostIdlePenalty. The lower the value, the weaker; on a tie the slower median
// recognition time over the same answers is the weaker, then the character's order.

#include <string>
#include <vector>

namespace practice::progress {

inline constexpr int kWindow = 50;
inline constexpr double kPriorAnswers = 30;
inline constexpr double kIdlePenalty = 0.01;
inline constexpr double kMostIdlePenalty = 0.05;

struct RecentAnswers {
  std::string character;
  int answers = 0;  // of its last kWindow
  int hits = 0;
  int medianMs = 0;     // median recognition time of those answers
  double idleDays = 0;  // since its last answer
};

// The accuracy every character is pulled towards: of all the characters' recent answers together.
double priorAccuracy(const std::vector<RecentAnswers>& characters);
double weakness(const RecentAnswers& character, double prior);

// Weakest first; characters without answers are left out.
std::vector<RecentAnswers> weakestFirst(std::vector<RecentAnswers> characters);

}  // namespace practice::progress
