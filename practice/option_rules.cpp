/*
 * Holds the table of which options go together and checks a command line against it. Each row
 * gives an option's modes and, where it has them, one option it needs and one it excludes. The
 * check walks the table and answers with the text of the first rule broken, so row order decides
 * which message the user sees.
 */
#include "practice/option_rules.h"

#include <algorithm>

namespace practice {

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid.
const std::vector<OptionRule>& optionRules() {
  static const std::vector<OptionRule> rules = {
      {.name = "--render", .with = {Mode::Render}, .refusal = kProgressAlone},
      {.name = "--setup", .with = {Mode::Render}, .refusal = "--setup is for --render"},
      {.name = "--rate", .with = {Mode::Render}, .refusal = "--rate is for --render"},
      {.name = "--noise", .with = {Mode::Practice, Mode::Render}, .refusal = kProgressAlone},
      {.name = "--filter", .with = {Mode::Practice, Mode::Render}, .refusal = kProgressAlone},
      {.name = "--qsb", .with = {Mode::Practice, Mode::Render}, .refusal = kProgressAlone},
      {.name = "--qrn",
       .with = {Mode::Practice, Mode::Render},
       .refusal = kProgressAlone,
       .needs = "--noise",
       .needsRefusal = "--qrn needs --noise SNR, the band noise its crashes rise above"},
      {.name = "--qrm", .with = {Mode::Practice, Mode::Render}, .refusal = kProgressAlone},
      {.name = "--qrm-text",
       .with = {Mode::Practice, Mode::Render},
       .refusal = kProgressAlone,
       .needs = "--qrm",
       .needsRefusal = "--qrm-text needs --qrm LEVEL, the second station's level"},
      {.name = "--progress", .with = {Mode::Progress}, .refusal = kProgressAlone},
      {.name = "--since", .with = {Mode::Progress}, .refusal = "--since and --chart are for --progress"},
      {.name = "--chart", .with = {Mode::Progress}, .refusal = "--since and --chart are for --progress"},
      {.name = "--weak", .with = {Mode::Practice}, .refusal = "--weak is for a practice run, not --render"},
      {.name = "--course",
       .with = {Mode::Practice},
       .refusal = "--course starts a practice run of its own: not with --render or --weak",
       .excludes = "--weak"},
      {.name = "--course-order",
       .with = {Mode::Practice},
       .refusal = "--course-order is for --course",
       .needs = "--course",
       .needsRefusal = "--course-order is for --course"},
      {.name = "--seed",
       .with = {Mode::Render},
       .refusal = "--seed is for --render: a practice run draws new band conditions each time"},
  };
  return rules;
}

bool hasRule(const std::string& option) {
  const auto& rules = optionRules();
  return std::any_of(rules.begin(), rules.end(), [&](const OptionRule& rule) { return rule.name == option; });
}

// Walks the rules, not `given`, whose order is alphabetical. For --weak with --course in Render
// mode, the --weak row comes first and its refusal is returned; in Practice mode that row passes
// and --course refuses by its exclusion. An option without a row is passed over, which hasRule can
// tell beforehand.
std::string ruleBroken(const std::set<std::string>& given, Mode mode) {
  for (const OptionRule& rule : optionRules()) {
    if (!given.contains(rule.name)) continue;
    if (std::find(rule.with.begin(), rule.with.end(), mode) == rule.with.end()) {
      // In Progress mode the row's own text is not used: --seed gets the --progress line too.
      return mode == Mode::Progress ? kProgressAlone : rule.refusal;
    }
    // Reached only when the mode fits: --qrn in Render mode without --noise gets needsRefusal.
    if (!rule.needs.empty() && !given.contains(rule.needs)) return rule.needsRefusal;
    // One row is enough for a pair, since a set does not keep the order the options were typed in.
    if (!rule.excludes.empty() && given.contains(rule.excludes)) return rule.refusal;
  }
  return {};
}

}  // namespace practice
