/*
 * Picks the drawing format from what follows the last dot of the path, whatever its case.
 */
#include <cctype>

#include "practice/progress/progress_chart.h"

namespace practice::progress {

namespace {
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

ChartFormat chartFormat(const std::string& file) {
  // The whole path is searched, so "a.b/chart" gives ".b/chart", which matches no format.
  const auto dot = file.rfind('.');
  const std::string extension = dot == std::string::npos ? "" : lower(file.substr(dot));
  if (extension == ".png") return ChartFormat::Png;
  if (extension == ".svg") return ChartFormat::Svg;
  if (extension == ".pdf") return ChartFormat::Pdf;
  return ChartFormat::Unknown;
}

}  // namespace practice::progress
