/*
 * Checks which command-line options may be given together, by passing sets of option names and a
 * mode to ruleBroken and comparing the sentence it returns. An empty sentence means the set is
 * accepted; otherwise it is the refusal for the first broken rule in the table's order. hasRule is
 * checked apart, for whether an option name has a rule at all.
 */
#include "practice/option_rules.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace practice {
namespace {

// Which options go together, the first rule broken being the one said.
TEST(OptionRules, EachOptionComesOnlyWithTheModesItsRowNames) {
  // The names are held in a set, so the order in which they were given is lost and cannot affect
  // which refusal is said.
  struct Case {
    std::set<std::string> given;
    Mode mode;
    std::string refusal;  // "" when they go together
  };
  // The mode is passed separately and not worked out from the names, so a row can use Mode::Render
  // without listing --render. With --rate and --chart in practice mode both rules are broken, and
  // only the one for --rate is said.
  const Case cases[] = {
      {{}, Mode::Practice, ""},
      {{"--noise", "--qrm", "--qrm-text", "--weak"}, Mode::Practice, ""},
      {{"--render", "--setup", "--rate", "--seed", "--qsb"}, Mode::Render, ""},
      {{"--progress", "--since", "--chart"}, Mode::Progress, ""},
      {{"--setup"}, Mode::Practice, "--setup is for --render"},
      {{"--rate"}, Mode::Practice, "--rate is for --render"},
      {{"--seed", "--noise"},
       Mode::Practice,
       "--seed is for --render: a practice run draws new band conditions each time"},
      {{"--render", "--weak"}, Mode::Render, "--weak is for a practice run, not --render"},
      {{"--since"}, Mode::Render, "--since and --chart are for --progress"},
      {{"--chart"}, Mode::Practice, "--since and --chart are for --progress"},
      {{"--qrm-text"}, Mode::Render, "--qrm-text needs --qrm LEVEL, the second station's level"},
      {{"--qrn", "--qrm"}, Mode::Practice, "--qrn needs --noise SNR, the band noise its crashes rise above"},
      {{"--qrn", "--noise"}, Mode::Render, ""},
      {{"--course", "--course-order"}, Mode::Practice, ""},
      {{"--course", "--weak"},
       Mode::Practice,
       "--course starts a practice run of its own: not with --render or --weak"},
      {{"--course-order"}, Mode::Practice, "--course-order is for --course"},
      // With --progress, anything else is refused as one.
      {{"--progress", "--render"}, Mode::Progress, kProgressAlone},
      {{"--progress", "--weak"}, Mode::Progress, kProgressAlone},
      {{"--progress", "--setup", "--since"}, Mode::Progress, kProgressAlone},
      // The first row broken, in the table's order, is the one said.
      {{"--setup", "--weak"}, Mode::Render, "--weak is for a practice run, not --render"},
      {{"--rate", "--chart"}, Mode::Practice, "--rate is for --render"},
  };
  for (const Case& c : cases) {
    // Joins the names so that a failure tells which set it was; for the empty set it stays empty.
    std::string shown;
    for (const auto& name : c.given) shown += name + " ";
    EXPECT_EQ(ruleBroken(c.given, c.mode), c.refusal) << shown;
  }
  // The name must match in full: one missing letter and no rule is found.
  EXPECT_TRUE(hasRule("--qrm-text"));
  EXPECT_FALSE(hasRule("--qrm-txt"));
}

}  // namespace
}  // namespace practice
