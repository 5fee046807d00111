// The progress file: the cost of keeping one answer (a commit on the program's thread, between
// the answer and the next character), and the report and chart over a year of daily practice
// (200,000 answers) against a tenth of it, with the peak resident memory each leaves behind:
// flat memory means the year costs no more than the month.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

#include "practice/progress/course_command.h"
#include "practice/progress/progress_chart.h"
#include "practice/progress/progress_database.h"
#include "practice/progress/progress_reader.h"
#include "practice/progress/progress_recorder.h"
#include "practice/progress/progress_report.h"

namespace {

namespace fs = std::filesystem;
using practice::progress::Statement;

const char kCharacters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.,?/";
constexpr double kYearStart = 1.75e9;

fs::path scratch(const std::string& name) {
  const fs::path folder = fs::temp_directory_path() / ("ditdah-progress-bench-" + std::to_string(getpid()));
  fs::create_directories(folder);
  return folder / name;
}

// `answers` answers spread over 365 days, six runs a day, each character with an accuracy of
// its own that improves over the year.
fs::path practisedFile(int answers) {
  fs::path file = scratch("year-" + std::to_string(answers) + ".sqlite");
  if (fs::exists(file)) return file;
  practice::progress::WaitBudget budget;
  auto opened = practice::progress::openProgressDatabase(file, budget);
  auto& db = *opened.db;
  db.execute("BEGIN");
  Statement run(
      db,
      "INSERT INTO runs(started, ended, element_rate, pause_rate, tone, source, characters, hits, misses)"
      " VALUES(?, ?, 22, 15, 700, 'RANDOM', '', 0, 0)");
  Statement answer(db,
                   "INSERT INTO answers(run_id, answered, sent, typed, hit, repetition, tab_presses,"
                   " recognition_ms) VALUES(?, ?, ?, ?, ?, 0, 0, ?)");
  const int perRun = std::max(1, answers / (365 * 6));
  std::int64_t runId = 0;
  unsigned noise = 12345;
  for (int i = 0; i < answers; ++i) {
    const double at = kYearStart + 365.0 * 86400 * i / answers;
    if (i % perRun == 0) {
      run.bind(1, at).bind(2, at).run();
      runId = db.lastInsertRowid();
    }
    noise = noise * 1103515245 + 12345;
    const auto c = static_cast<size_t>((noise >> 16) % (sizeof kCharacters - 1));
    const double skill = 0.6 + 0.35 * static_cast<double>(i) / answers - 0.01 * static_cast<double>(c % 10);
    const bool hit = static_cast<double>((noise >> 8) % 1000) < skill * 1000;
    answer.bind(1, runId)
        .bind(2, at)
        .bind(3, std::string_view(&kCharacters[c], 1))
        .bind(4, hit ? std::string_view(&kCharacters[c], 1) : std::string_view("E"))
        .bind(5, std::int64_t{hit ? 1 : 0})
        .bind(6, std::int64_t{300 + static_cast<std::int64_t>((noise >> 4) % 900)})
        .run();
  }
  db.execute("COMMIT");
  return file;
}

long peakResidentKib() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// One answer kept: the commit the program makes before it queues the next character.
void BM_KeepOneAnswer(benchmark::State& state) {
  const fs::path file = scratch("answers.sqlite");
  practice::progress::ProgressRecorder recorder(file);
  recorder.runStarted({.elementRate = 22,
                       .pauseRate = 15,
                       .toneFrequency = 700,
                       .source = "RANDOM",
                       .characters = "",
                       .band = ""});
  const practice::ScoredAnswer answer{.sent = "Q",
                                      .typed = "Q",
                                      .hit = true,
                                      .repetition = false,
                                      .tabPresses = 0,
                                      .recognitionSeconds = 0.4};
  std::vector<double> microseconds;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    recorder.answerScored(answer);
    microseconds.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
  }
  recorder.runEnded();
  std::sort(microseconds.begin(), microseconds.end());
  state.counters["p99_us"] = microseconds[microseconds.size() * 99 / 100];
  state.counters["max_us"] = microseconds.back();
  state.SetItemsProcessed(state.iterations());
  fs::remove_all(file.parent_path());
}
BENCHMARK(BM_KeepOneAnswer)->Unit(benchmark::kMicrosecond);

// --progress --chart: the report and a PNG chart over every answer kept.
void BM_ReportAndChart(benchmark::State& state) {
  const fs::path file = practisedFile(static_cast<int>(state.range(0)));
  const fs::path chart = scratch("chart.png");
  const long before = peakResidentKib();
  for (auto _ : state) {
    practice::progress::WaitBudget budget;
    auto store = practice::progress::openForReading(file, budget);
    const auto summary = practice::progress::readProgress(*store, kYearStart + 366 * 86400.0, 0);
    benchmark::DoNotOptimize(practice::progress::readCourse(*store, "").lesson.number);
    benchmark::DoNotOptimize(practice::progress::progressReport(summary, {}, 0));
    if (!practice::progress::drawChart(summary, chart.string()).empty()) state.SkipWithError("chart failed");
  }
  state.counters["answers"] = static_cast<double>(state.range(0));
  state.counters["peak_rss_growth_kib"] = static_cast<double>(peakResidentKib() - before);
  if (state.range(0) == 200'000) fs::remove_all(file.parent_path());
}
BENCHMARK(BM_ReportAndChart)->Arg(20'000)->Arg(200'000)->Unit(benchmark::kMillisecond);

}  // namespace
