#include "practice/progress/progress_chart.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace practice::progress {

namespace {

constexpr double kWidth = 960;
constexpr double kLeft = 70;
constexpr double kRight = 30;
constexpr double kPlotHeight = 170;
constexpr double kCell = 14;
constexpr size_t kMostWeeks = 53;
constexpr size_t kMostCharacters = 60;

struct Colour {
  double r, g, b;
};

// Red through yellow to green as accuracy goes from 50% (and below) to 100%.
Colour accuracyColour(double accuracy) {
  const double t = std::clamp((accuracy - 50) / 50, 0.0, 1.0);
  if (t < 0.5) return {0.85, 0.2 + 1.3 * t, 0.15};
  return {0.85 - 1.4 * (t - 0.5), 0.85, 0.15 + 0.2 * (t - 0.5)};
}

void text(cairo_t* cr, double x, double y, const std::string& s, double size = 11, bool right = false) {
  cairo_set_font_size(cr, size);
  double at = x;
  if (right) {
    cairo_text_extents_t extents;
    cairo_text_extents(cr, s.c_str(), &extents);
    at = x - extents.x_advance;
  }
  cairo_move_to(cr, at, y);
  cairo_show_text(cr, s.c_str());
}

// One series per practice day, as a line with points over the days of the summary.
void drawSeries(cairo_t* cr, const ProgressSummary& summary, double top, const std::string& title,
                double high, const std::string& unit, double (*value)(const DayProgress&)) {
  const double plotWidth = kWidth - kLeft - kRight;
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, kLeft, top - 8, title, 13);
  cairo_set_line_width(cr, 1);
  for (int step = 0; step <= 4; ++step) {
    const double y = top + kPlotHeight - kPlotHeight * step / 4;
    cairo_set_source_rgb(cr, 0.85, 0.85, 0.85);
    cairo_move_to(cr, kLeft, y);
    cairo_line_to(cr, kLeft + plotWidth, y);
    cairo_stroke(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    char label[32];
    std::snprintf(label, sizeof label, unit == "%" ? "%.0f%s" : "%.2f%s", high * step / 4, unit.c_str());
    text(cr, kLeft - 6, y + 4, label, 10, true);
  }
  const auto& days = summary.days;
  const int firstDay = days.front().day;
  const double span = std::max(1, days.back().day - firstDay);
  const auto xOf = [&](int day) {
    return kLeft + plotWidth * (days.size() == 1 ? 0.5 : (day - firstDay) / span);
  };
  const auto yOf = [&](double v) { return top + kPlotHeight - kPlotHeight * std::clamp(v / high, 0.0, 1.0); };
  cairo_set_source_rgb(cr, 0.15, 0.35, 0.7);
  cairo_set_line_width(cr, 1.5);
  bool drawing = false;
  for (const DayProgress& d : days) {
    const double v = value(d);
    if (v < 0) continue;
    drawing ? cairo_line_to(cr, xOf(d.day), yOf(v)) : cairo_move_to(cr, xOf(d.day), yOf(v));
    drawing = true;
  }
  cairo_stroke(cr);
  for (const DayProgress& d : days) {
    if (value(d) < 0) continue;
    cairo_arc(cr, xOf(d.day), yOf(value(d)), 2.5, 0, 6.2832);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  text(cr, kLeft, top + kPlotHeight + 14, dayText(firstDay), 10);
  if (days.size() > 1) {
    text(cr, kLeft + plotWidth, top + kPlotHeight + 14, dayText(days.back().day), 10, true);
  }
}

double dayAccuracy(const DayProgress& d) {
  return 100.0 * static_cast<double>(d.hits) / static_cast<double>(std::max<std::int64_t>(1, d.answers));
}
double dayMedianSeconds(const DayProgress& d) { return d.medianMs < 0 ? -1 : d.medianMs / 1000.0; }

void drawHeatMap(cairo_t* cr, const ProgressSummary& summary, double top, size_t rows) {
  std::vector<int> weeks;
  weeks.reserve(summary.weeks.size());
  for (const auto& [week, cells] : summary.weeks) weeks.push_back(week);
  if (weeks.size() > kMostWeeks) {
    weeks.erase(weeks.begin(), weeks.end() - static_cast<std::ptrdiff_t>(kMostWeeks));
  }
  const double cellWidth = std::min(40.0, (kWidth - kLeft - kRight) / static_cast<double>(weeks.size()));
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, kLeft, top - 8, "Accuracy per character and week (weakest at the top)", 13);
  for (size_t row = 0; row < rows; ++row) {
    const std::string& character = summary.characters[row].character;
    const double y = top + static_cast<double>(row) * kCell;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, kLeft - 8, y + kCell - 3, character, 11, true);
    for (size_t column = 0; column < weeks.size(); ++column) {
      const auto& cells = summary.weeks.at(weeks[column]);
      const auto found = cells.find(character);
      if (found == cells.end() || found->second.answers == 0) continue;
      const Colour c = accuracyColour(100.0 * static_cast<double>(found->second.hits) /
                                      static_cast<double>(found->second.answers));
      cairo_set_source_rgb(cr, c.r, c.g, c.b);
      cairo_rectangle(cr, kLeft + static_cast<double>(column) * cellWidth + 0.5, y + 0.5, cellWidth - 1,
                      kCell - 1);
      cairo_fill(cr);
    }
  }
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  const double below = top + static_cast<double>(rows) * kCell + 14;
  text(cr, kLeft, below, "week of " + dayText(weeks.front()), 10);
  // The last week's date where it does not run into the first's.
  if (static_cast<double>(weeks.size()) * cellWidth > 250) {
    text(cr, kLeft + static_cast<double>(weeks.size()) * cellWidth, below, dayText(weeks.back()), 10, true);
  }
}

}  // namespace

std::string drawChart(const ProgressSummary& summary, const std::string& file) {
  if (summary.days.empty()) return "no answers to draw";
  const size_t rows = std::min(summary.characters.size(), kMostCharacters);
  const double heatTop = 60 + 2 * (kPlotHeight + 60) + 10;
  const double height = heatTop + static_cast<double>(rows) * kCell + 40;
  const ChartFormat format = chartFormat(file);
  cairo_surface_t* surface = nullptr;
  if (format == ChartFormat::Png) {
    surface =
        cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(kWidth), static_cast<int>(height));
  } else if (format == ChartFormat::Svg) {
    surface = cairo_svg_surface_create(file.c_str(), kWidth, height);
  } else if (format == ChartFormat::Pdf) {
    surface = cairo_pdf_surface_create(file.c_str(), kWidth, height);
  } else {
    return "the chart's file must end in .png, .svg or .pdf";
  }
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surfaceOwner(surface,
                                                                                  cairo_surface_destroy);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    return cairo_status_to_string(cairo_surface_status(surface));
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 0, 0, 0);
  char title[160];
  std::snprintf(title, sizeof title, "ditdah progress: %lld answers, %s to %s",
                static_cast<long long>(summary.answers), dayText(summary.days.front().day).c_str(),
                dayText(summary.days.back().day).c_str());
  text(cr, kLeft, 30, title, 16);
  drawSeries(cr, summary, 80, "Accuracy per practice day", 100, "%", dayAccuracy);
  double slowest = 0.5;
  for (const DayProgress& d : summary.days) slowest = std::max(slowest, dayMedianSeconds(d));
  drawSeries(cr, summary, 80 + kPlotHeight + 60, "Median recognition time per practice day", slowest * 1.1,
             " s", dayMedianSeconds);
  drawHeatMap(cr, summary, heatTop, rows);
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  if (drawn != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(drawn);
  if (format == ChartFormat::Png) {
    const cairo_status_t written = cairo_surface_write_to_png(surface, file.c_str());
    if (written != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(written);
  }
  cairo_surface_finish(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    return cairo_status_to_string(cairo_surface_status(surface));
  }
  return {};
}

}  // namespace practice::progress
