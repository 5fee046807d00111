// The entry point of ditdah-chart.so (see chart_module.h).
#include "practice/progress/chart_module.h"
#include "practice/progress/progress_chart.h"

extern "C" __attribute__((visibility("default"))) void ditdahDrawChart(
    const practice::progress::ProgressSummary& summary, const std::string& file, std::string& error) {
  error = practice::progress::drawChart(summary, file);
}
