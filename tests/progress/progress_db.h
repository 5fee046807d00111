#pragma once
// Helpers of the progress tests: a scratch folder and queries against a progress file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "practice/progress/sqlite_database.h"

namespace progress_testing {

inline std::filesystem::path scratchFolder() {
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  auto folder = std::filesystem::temp_directory_path() / ("ditdah-progress-" + std::to_string(::getpid()) +
                                                          "-" + test->test_suite_name() + "-" + test->name());
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

// The first column of the first row of `sql` on the file.
inline std::int64_t count(const std::filesystem::path& file, const char* sql) {
  practice::progress::Database db(file.string(), SQLITE_OPEN_READWRITE);
  db.setBusyTimeout(2000);
  return db.integer(sql);
}

}  // namespace progress_testing
