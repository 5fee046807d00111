#pragma once
// ditdah1 full-screen on the real terminal and sound card, its answers kept in the progress
// database; the process ends with the program's status (or its stop signal).

#include <functional>

#include "practice/practice_program.h"

namespace practice {

// `prepare` may change the program before it starts (e.g. its start-up setup).
[[noreturn]] void startPractice(const std::function<void(PracticeProgram&)>& prepare = {});

}  // namespace practice
