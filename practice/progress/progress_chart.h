#pragma once
// The progress chart: accuracy and median recognition time per practice day, and a heat map of
// accuracy per character (weakest at the top) and week, drawn through cairo into a PNG, SVG or
// PDF file chosen by the file's extension.

#include <string>

#include "practice/progress/progress_summary.h"

namespace practice::progress {

enum class ChartFormat { Png, Svg, Pdf, Unknown };
ChartFormat chartFormat(const std::string& file);  // by the extension, in any case

// Draws the chart; "" when written, else what went wrong.
std::string drawChart(const ProgressSummary& summary, const std::string& file);

}  // namespace practice::progress
