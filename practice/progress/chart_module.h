#pragma once
// The chart lives in a module of its own (ditdah-chart.so), loaded only for --chart: cairo and
// the twenty libraries under it would otherwise load, and bind, at every start of ditdah1.

#include <string>

#include "practice/progress/progress_summary.h"

namespace practice::progress {

// The module's one entry point, resolved by name.
inline constexpr const char* kChartEntry = "ditdahDrawChart";
using ChartEntry = void (*)(const ProgressSummary& summary, const std::string& file, std::string& error);

// Loads the module and draws; "" when written, else what went wrong.
std::string drawChartThroughModule(const ProgressSummary& summary, const std::string& file);

}  // namespace practice::progress
