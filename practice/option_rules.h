#pragma once
// Which of ditdah1's options go together. The command line asks for one of three things (a
// practice run, a render, the progress report); each option's row names those it may come
// with, what is said when it comes with another, the option it cannot do without and the one
// it cannot come with. In
// --progress's mode anything else is refused with the one line that says what it takes.

#include <set>
#include <string>
#include <vector>

namespace practice {

enum class Mode { Practice, Render, Progress };

inline constexpr const char* kProgressAlone = "--progress takes only --since DAYS and --chart FILE";

struct OptionRule {
  std::string name;
  std::vector<Mode> with;  // the modes it may come with
  std::string refusal;     // said when it comes with another
  // The empty initializers let a row leave these out without GCC's missing-initializer warning.
  // NOLINTBEGIN(readability-redundant-member-init)
  std::string needs = {};  // an option it cannot do without, "" for none
  std::string needsRefusal = {};
  std::string excludes = {};  // an option it cannot come with in any mode (then `refusal`)
  // NOLINTEND(readability-redundant-member-init)
};

// One row per option of ditdah1's table, in its order: the first rule broken is the one said.
const std::vector<OptionRule>& optionRules();

// Whether `option` has a row.
bool hasRule(const std::string& option);

// Why the options `given` do not go together in `mode`, empty when they do.
std::string ruleBroken(const std::set<std::string>& given, Mode mode);

}  // namespace practice
