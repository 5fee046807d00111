#pragma once
// ditdah1 --course [--course-order CHARS]: the program starts set up for the learner's lesson, as
// --weak sets it up, with the lesson's characters (weighted, koch_course.h) as custom group 3.
// The lesson is read from the answers kept, the store opened for reading only; an own order is
// kept in the store (the one write, before the program starts) so that --course alone goes on
// with it.

#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include "practice/progress/koch_course.h"
#include "practice/progress/progress_command.h"
#include "practice/progress/progress_database.h"

namespace practice::progress {

inline constexpr const char* kCourseOrderSetting = "course order";

// What the course reads from the store.
struct CourseReading {
  Lesson lesson;
  std::string order;      // the whole order followed
  bool ownOrder = false;  // the learner's, not the usual one
  bool coursed = false;   // a course run is kept (or an own order)
};

// The lesson from the store's first answers (`own` overrides a kept order when not empty).
CourseReading readCourse(ReadableDatabase& store, const std::string& own);

// How the full-screen program starts for the course.
struct CourseStart {
  std::string group;      // custom group 3
  std::string introduce;  // the lesson's characters not heard yet, to introduce before the run
  std::string note;       // for after the program's end ("" when all went well)
  int lesson = 1;         // the lesson the run starts in
};

// --course with `order` (--course-order's CHARS, when given): the start, or the exit status
// after one line on `err`.
struct CourseOutcome {
  std::optional<CourseStart> start;
  int status = 0;
};
CourseOutcome courseCommand(const std::optional<std::string>& order, std::ostream& err);

// The line after the program's end for a course run: the lesson read again from `file`, and
// first, when it moved on from `lessonAtStart` (0: not known), that the lesson was passed.
std::string courseAfterEndLine(const std::filesystem::path& file, int lessonAtStart = 0);

// The course's part of the report: the lesson, its characters, the next one and each lesson
// character's standing; "" when the learner has not followed the course.
std::string courseReport(const CourseReading& course);

}  // namespace practice::progress
