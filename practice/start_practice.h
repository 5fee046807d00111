#pragma once
// ditdah1 full-screen on the real terminal and sound card, its answers kept in the progress
// database; the process ends with the program's status (or its stop signal).

#include <functional>
#include <string>

#include "practice/practice_program.h"

namespace practice {

// `prepare` may change the program before it starts (e.g. its start-up setup); `note` is said
// after the end. After a course run, one line more says where the course stands (and whether
// `courseLesson`, the lesson it started in, was passed).
[[noreturn]] void startPractice(const std::function<void(PracticeProgram&)>& prepare = {},
                                const std::string& note = {}, int courseLesson = 0);

}  // namespace practice
