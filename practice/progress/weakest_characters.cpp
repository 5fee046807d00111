/*
 * Scores each answered character against the accuracy of the whole list, then sorts by score,
 * lowest first.
 */
#include "practice/progress/weakest_characters.h"

#include <algorithm>
#include <tuple>

namespace practice::progress {

double priorAccuracy(const std::vector<RecentAnswers>& characters) {
  double answers = 0;
  double hits = 0;
  for (const RecentAnswers& c : characters) {
    answers += c.answers;
    hits += c.hits;
  }
  // Without answers there is no accuracy to take, so the middle stands in and nothing is divided
  // by zero.
  return answers > 0 ? hits / answers : 0.5;
}

double weakness(const RecentAnswers& character, double prior) {
  // 45 hits of 50 with a prior of 0.9 give (45 + 27) / 80 = 0.9; 14 idle days take off 0.02,
  // leaving 0.88. The penalty stops growing at 35 days.
  const double idle = std::min(kMostIdlePenalty, kIdlePenalty * character.idleDays / 7);
  return (character.hits + kPriorAnswers * prior) / (character.answers + kPriorAnswers) - idle;
}

std::vector<RecentAnswers> weakestFirst(std::vector<RecentAnswers> characters) {
  std::erase_if(characters, [](const RecentAnswers& c) { return c.answers <= 0; });
  const double prior = priorAccuracy(characters);
  std::vector<std::pair<double, RecentAnswers>> scored;
  scored.reserve(characters.size());
  for (RecentAnswers& c : characters) scored.emplace_back(weakness(c, prior), std::move(c));
  std::stable_sort(scored.begin(), scored.end(), [](const auto& a, const auto& b) {
    // The median is negated so that the slower character sorts first.
    return std::tuple(a.first, -a.second.medianMs, a.second.character) <
           std::tuple(b.first, -b.second.medianMs, b.second.character);
  });
  std::vector<RecentAnswers> ordered;
  ordered.reserve(scored.size());
  for (auto& [score, c] : scored) ordered.push_back(std::move(c));
  return ordered;
}

}  // namespace practice::progress
