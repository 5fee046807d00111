/*
 * Works out the learner's Koch lesson from the answers in the store and uses it in three ways: to
 * set up a run, to write a line after the program's end, and to fill a part of the report. The
 * first two go through readCourse, which settles the character order and then replays the first
 * answers through a CourseTally. The report is handed a finished reading and only formats it. A
 * newly given order is written to the store before the lesson is read.
 */
#include "practice/progress/course_command.h"

#include "practice/progress/progress_location.h"
#include "practice/progress/store_file.h"

namespace practice::progress {

namespace {

std::string cannotRead(const std::filesystem::path& file, const std::string& cause) {
  return "ditdah1: cannot read " + file.string() + ": " + cause;
}

// The lesson the first answers have reached along `order`.
Lesson lessonFrom(ReadableDatabase& store, const std::string& order) {
  CourseTally tally(order);
  // A store below version 2 is not asked for tab_presses. The constant 0 stands in, so the
  // condition becomes 0 = 0 and holds back no row. From version 2 on, answers that needed a Tab
  // press do not count towards the lesson.
  const std::string tabs = store.version >= 2 ? "tab_presses" : "0";
  // The tally decides after each answer whether the lesson moves on, so the rows must come oldest
  // first; id settles the order where `answered` is equal.
  Statement rows(*store.db, "SELECT sent, hit FROM answers WHERE repetition = 0 AND " + tabs +
                                " = 0 ORDER BY answered, id");
  while (rows.step()) {
    const std::string_view sent = rows.text(0);
    if (sent.size() == 1) tally.add(sent[0], rows.integer(1) != 0);
  }
  return tally.lesson();
}

// A lesson of 12 characters is still spelled out in the report; one of 13 is shown as "13
// characters".
constexpr size_t kNamedCharacters = 12;

std::string trimmed(std::string line) {
  // For a line of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // line is erased.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

}  // namespace

CourseReading readCourse(ReadableDatabase& store, const std::string& own) {
  CourseReading course;
  // A given order wins over the stored one. Whichever is taken must still pass orderProblem;
  // otherwise it counts as none, and the usual Koch order is followed with ownOrder false.
  const std::string kept = own.empty() ? storedSetting(store, kCourseOrderSetting) : own;
  course.ownOrder = !kept.empty() && orderProblem(kept).empty();
  course.order = fullOrder(course.ownOrder ? kept : "");
  course.lesson = lessonFrom(store, course.order);
  course.coursed =
      course.ownOrder || store.db->integer("SELECT count(*) FROM runs WHERE source = 'COURSE'") > 0;
  return course;
}

CourseOutcome courseCommand(const std::optional<std::string>& order, std::ostream& err) {
  if (order) {
    // The order is checked before the store is touched, so a faulty one is never kept.
    if (const std::string problem = orderProblem(*order); !problem.empty()) {
      err << "ditdah1: --course-order takes the characters of the Morse table, each at most once: " << problem
          << "\n";
      return {std::nullopt, console::kUsageError};
    }
  }
  const auto file = progressFileFromEnvironment();
  if (!file) {
    err << "ditdah1: --course follows the answers kept, and none are (" << whyNoneAreKept() << ")\n";
    return {std::nullopt, 1};
  }
  CourseStart start;
  if (order) {
    // Kept for the next --course; practice goes on with it this time even where it cannot be.
    WaitBudget budget;
    try {
      OpenedDatabase opened = openProgressDatabase(*file, budget);
      storeSetting(*opened.db, kCourseOrderSetting, *order);
    } catch (const SqliteError& error) {
      start.note =
          "ditdah1: the course order is not kept in " + file->string() + ": " + failureCause(error, *file);
    } catch (const StoreFileError& error) {
      start.note = "ditdah1: the course order is not kept: " + std::string(error.what());
    } catch (const std::filesystem::filesystem_error& error) {
      start.note = "ditdah1: the course order is not kept: " + error.code().message();
    }
  }
  Lesson lesson;
  WaitBudget budget;
  try {
    auto store = openForReading(*file, budget);
    // The order is passed on directly instead of being read back, so it holds for this run even if
    // storing it failed above. Without a store an empty tally gives lesson 1.
    lesson = store ? readCourse(*store, order.value_or("")).lesson
                   : CourseTally(fullOrder(order.value_or(""))).lesson();
  } catch (const SqliteError& error) {
    // A failed write above leaves only a note, but a failed read ends the command, since the
    // lesson depends on the answers.
    err << cannotRead(*file, failureCause(error, *file))
        << (error.damaged() ? "; ditdah1 without --course moves it aside with its first answer" : "") << "\n";
    return {std::nullopt, 1};
  } catch (const StoreFileError& error) {
    err << "ditdah1: cannot read the progress store: " << error.what() << "\n";
    return {std::nullopt, 1};
  }
  start.group = lessonGroup(lesson);
  start.lesson = lesson.number;
  // With no answers at all, both characters of lesson 1 are introduced; later it is usually just
  // the newest one.
  for (const CourseStanding& s : lesson.standing) {
    if (s.answers == 0) start.introduce += s.character;
  }
  return {std::move(start), 0};
}

std::string courseAfterEndLine(const std::filesystem::path& file, int lessonAtStart) {
  WaitBudget budget;
  try {
    auto store = openForReading(file, budget);
    if (!store) return {};
    const Lesson lesson = readCourse(*store, "").lesson;
    // A lesson passed in this session is said first: the new character is introduced at the
    // next --course.
    std::string passed;
    // A lessonAtStart of 0 means the starting lesson is not known, so no lesson is reported as
    // passed.
    if (lessonAtStart > 0 && lesson.number > lessonAtStart && !lesson.characters.empty()) {
      passed = "Lesson " + std::to_string(lessonAtStart) + " passed: " + lesson.characters.back() +
               " joins at the next --course. ";
    }
    return "ditdah1: " + passed + lessonLine(lesson);
  } catch (const SqliteError& error) {
    return cannotRead(file, failureCause(error, file));
  } catch (const StoreFileError& error) {
    return "ditdah1: cannot read the progress store: " + std::string(error.what());
  }
}

std::string courseReport(const CourseReading& course) {
  if (!course.coursed) return {};
  const Lesson& lesson = course.lesson;
  // The lesson's characters where they fit on the line, else how many.
  std::string characters;
  for (const char c : lesson.characters) characters += std::string(characters.empty() ? "" : " ") + c;
  if (lesson.characters.size() > kNamedCharacters) {
    characters = std::to_string(lesson.characters.size()) + " characters";
  }
  std::string out = "Koch course" + std::string(course.ownOrder ? " (your own order)" : "") + ": lesson " +
                    std::to_string(lesson.number) + " (" + characters + "); ";
  if (lesson.next != 0) {
    out += std::string("next: ") + lesson.next + "\n";
  } else {
    out += lesson.passed ? "the whole course is passed\n" : "the last lesson\n";
  }
  // Each character's standing, five to a line.
  std::string line = " ";
  int onLine = 0;
  for (const CourseStanding& s : lesson.standing) {
    // A cell reads "K 96% ready" with a full window, or "K 12/50" before that. The longest, "K
    // 100% ready", has 12 characters, so padding to 14 cuts nothing and keeps the columns aligned.
    std::string cell = std::string(1, s.character) + " ";
    if (s.answers >= kPassAnswers) {
      cell += std::to_string(s.percent()) + "%";
    } else {
      cell += std::to_string(s.answers) + "/50";
    }
    cell += s.ready() ? " ready" : "";
    cell.resize(14, ' ');
    line += " " + cell;
    if (++onLine == 5) {
      out += trimmed(line) + "\n";
      line = " ";
      onLine = 0;
    }
  }
  // Seven characters give a row of five and this row of two. After exactly five, onLine is back at
  // 0 and no empty row is added.
  if (onLine > 0) out += trimmed(line) + "\n";
  out +=
      "  (of the last 50 first answers; n/50 counts them until there are 50. The next\n"
      "  character joins when every one is ready: 90 % of its last 50 right.)\n\n";
  return out;
}

}  // namespace practice::progress
