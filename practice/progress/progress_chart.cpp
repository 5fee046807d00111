/*
 * Draws a progress summary on one cairo surface, from top to bottom: two line plots over the
 * practice days, a heat map with its legend, and bars for the confusions when there are some.
 * drawChart works out positions and height first, takes the surface that fits the file's
 * extension, and passes one context to the drawing functions. That context carries colour, font
 * size and line width from call to call, so each function sets what it needs before drawing.
 * Drawing errors stay in the context and are read once, after the last part.
 */
#include "practice/progress/progress_chart.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace practice::progress {

namespace {

// Lengths are in the surface's own units: pixels for a PNG, points for SVG and PDF. The margins
// leave 960 - 70 - 30 = 860 across for plots, cells and bars.
constexpr double kWidth = 960;
constexpr double kLeft = 70;
constexpr double kRight = 30;
constexpr double kPlotHeight = 170;
constexpr double kCell = 14;
// These two limits bound the heat map: the latest 53 weeks across and the first 60 characters
// down.
constexpr size_t kMostWeeks = 53;
constexpr size_t kMostCharacters = 60;
// Room for one month-day label under the heat map; with the cell width it decides how many columns
// go unlabelled.
constexpr double kWeekLabelWidth = 44;
constexpr double kConfusionRow = 16;
constexpr size_t kMostPointedDays = 90;

struct Colour {
  double r, g, b;
};

constexpr double kLowestShade = 50;  // accuracy at the dark end of the scale, and below

// A perceptually even scale from dark violet through blue and green to yellow (the viridis
// scale, sampled at five points), which learners with any common colour blindness read in order:
// dark is weak, light is strong, from 50% (and below) to 100%.
Colour accuracyColour(double accuracy) {
  static constexpr Colour kScale[] = {{0.267, 0.005, 0.329},
                                      {0.229, 0.322, 0.546},
                                      {0.128, 0.567, 0.551},
                                      {0.369, 0.789, 0.383},
                                      {0.993, 0.906, 0.144}};
  // The range from 50 to 100 becomes 0 to 4, one unit for each gap between neighbouring colours.
  // For 80%, t is 2.4, so the result lies 0.4 of the way from the third colour to the fourth.
  const double t = std::clamp((accuracy - kLowestShade) / (100 - kLowestShade), 0.0, 1.0) * 4;
  // At 100% t is exactly 4; capping the step at 3 keeps step + 1 inside the table, and f = 1 then
  // gives the last colour.
  const auto step = std::min<size_t>(3, static_cast<size_t>(t));
  const double f = t - static_cast<double>(step);
  const Colour& a = kScale[step];
  const Colour& b = kScale[step + 1];
  return {a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f};
}

// x is the left end of the text, or its right end when `right` is set; y is the baseline. The size
// is set before measuring because the extents depend on it, and it stays set in the context
// afterwards.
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

// The scale in steps: 50% and below, then every 2.5 points to 100%.
constexpr size_t kShades = 21;
// Rounds to the nearest shade: 81% gives t = 0.62, 0.62 * 20 = 12.4, shade 12. The result stays
// within 0 to kShades - 1, so it can index a table of kShades entries.
size_t shadeOf(double accuracy) {
  const double t = std::clamp((accuracy - kLowestShade) / (100 - kLowestShade), 0.0, 1.0);
  return static_cast<size_t>(std::lround(t * (kShades - 1)));
}
// The reverse of shadeOf, for the accuracy at the middle of a shade: 12 gives 50 + 50 * 12 / 20 =
// 80%. Heat map and legend both take their colours here, which keeps them in agreement.
Colour shadeColour(size_t shade) {
  return accuracyColour(kLowestShade + (100 - kLowestShade) * static_cast<double>(shade) / (kShades - 1));
}

// One series per practice day, as a line with points over the days of the summary.
void drawSeries(cairo_t* cr, const ProgressSummary& summary, double top, const std::string& title,
                double high, const std::string& unit, double (*value)(const DayProgress&)) {
  // `high` is the value at the top grid line and must be above zero, since values are divided by
  // it. `value` returns a negative number for a day that has nothing to plot. The summary needs at
  // least one day.
  const double plotWidth = kWidth - kLeft - kRight;
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, kLeft, top - 8, title, 13);
  cairo_set_line_width(cr, 1);
  for (int step = 0; step <= 4; ++step) {
    // y grows downwards, so step 0 is the bottom line and step 4 the top one.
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
  // At least 1, so that a single day does not divide by zero.
  const double span = std::max(1, days.back().day - firstDay);
  // Days are placed by their number and not by their position in the list, so pauses in practice
  // show as wider gaps: days 100, 101 and 110 land at 0, 0.1 and 1 of the width.
  const auto xOf = [&](int day) {
    return kLeft + plotWidth * (days.size() == 1 ? 0.5 : (day - firstDay) / span);
  };
  // Clamped, so a value outside 0 to `high` is drawn on the edge of the plot and not over its
  // neighbours.
  const auto yOf = [&](double v) { return top + kPlotHeight - kPlotHeight * std::clamp(v / high, 0.0, 1.0); };
  cairo_set_source_rgb(cr, 0.15, 0.35, 0.7);
  cairo_set_line_width(cr, 1.5);
  bool drawing = false;
  for (const DayProgress& d : days) {
    const double v = value(d);
    // A day without a value is left out and the line runs straight on to the next day that has
    // one.
    if (v < 0) continue;
    // The first plotted day only sets the start of the path; it may come later than the first day
    // of the summary.
    drawing ? cairo_line_to(cr, xOf(d.day), yOf(v)) : cairo_move_to(cr, xOf(d.day), yOf(v));
    drawing = true;
  }
  cairo_stroke(cr);
  // Points where they stand apart; a year of days is a line. All in one path: an SVG of a
  // year stays small.
  if (days.size() <= kMostPointedDays) {
    for (const DayProgress& d : days) {
      if (value(d) < 0) continue;
      // Without a new sub-path cairo would join each circle to the one before it with a line, and
      // the fill would cover the areas between them.
      cairo_new_sub_path(cr);
      cairo_arc(cr, xOf(d.day), yOf(value(d)), 2.5, 0, 6.2832);
    }
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  if (days.size() == 1) {
    // The one point stands in the middle: its day goes under it.
    const std::string day = dayText(firstDay);
    // Measured at the size it is drawn in, so that half its width can be taken off to centre it.
    cairo_text_extents_t extents;
    cairo_set_font_size(cr, 10);
    cairo_text_extents(cr, day.c_str(), &extents);
    text(cr, xOf(firstDay) - extents.x_advance / 2, top + kPlotHeight + 14, day, 10);
  } else {
    text(cr, kLeft, top + kPlotHeight + 14, dayText(firstDay), 10);
    text(cr, kLeft + plotWidth, top + kPlotHeight + 14, dayText(days.back().day), 10, true);
  }
}

// A day without answers gives 0 here, as the divisor is at least 1.
double dayAccuracy(const DayProgress& d) {
  return 100.0 * static_cast<double>(d.hits) / static_cast<double>(std::max<std::int64_t>(1, d.answers));
}
// A negative median means there is none; it is passed on as -1, which drawSeries skips.
double dayMedianSeconds(const DayProgress& d) { return d.medianMs < 0 ? -1 : d.medianMs / 1000.0; }

// `rows` must not exceed the number of characters in the summary, and there must be at least one
// week, because the caption reads the first.
void drawHeatMap(cairo_t* cr, const ProgressSummary& summary, double top, size_t rows) {
  std::vector<int> weeks;
  weeks.reserve(summary.weeks.size());
  for (const auto& [week, cells] : summary.weeks) weeks.push_back(week);
  if (weeks.size() > kMostWeeks) {
    // Drops from the front, which leaves the latest weeks as long as the summary lists them in
    // ascending order: of 60 weeks the first 7 go.
    weeks.erase(weeks.begin(), weeks.end() - static_cast<std::ptrdiff_t>(kMostWeeks));
  }
  // With 53 weeks a cell is 860 / 53, about 16.2 wide; with 10 it would be 86, and the limit of 40
  // applies.
  const double cellWidth = std::min(40.0, (kWidth - kLeft - kRight) / static_cast<double>(weeks.size()));
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, kLeft, top - 8, "Accuracy per character and week (weakest at the top)", 13);
  // The cells in kShades shades of the scale (one percent point apart and more), each shade
  // filled as one path.
  std::vector<std::vector<std::pair<double, double>>> shades(kShades);
  for (size_t row = 0; row < rows; ++row) {
    const std::string& character = summary.characters[row].character;
    const double y = top + static_cast<double>(row) * kCell;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, kLeft - 8, y + kCell - 3, character, 11, true);
    for (size_t column = 0; column < weeks.size(); ++column) {
      const auto& cells = summary.weeks.at(weeks[column]);
      const auto found = cells.find(character);
      // A week without answers for the character stays white, which sets it apart from a week at
      // 0%, drawn in the darkest shade.
      if (found == cells.end() || found->second.answers == 0) continue;
      const double accuracy =
          100.0 * static_cast<double>(found->second.hits) / static_cast<double>(found->second.answers);
      shades[shadeOf(accuracy)].emplace_back(kLeft + static_cast<double>(column) * cellWidth, y);
    }
  }
  for (size_t shade = 0; shade < kShades; ++shade) {
    if (shades[shade].empty()) continue;
    const Colour c = shadeColour(shade);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    // Half a unit is left free on every side, so neighbouring cells are separated by a thin white
    // line.
    for (const auto& [x, y] : shades[shade]) cairo_rectangle(cr, x + 0.5, y + 0.5, cellWidth - 1, kCell - 1);
    cairo_fill(cr);
  }
  // The weeks along the bottom, as many as fit without running into each other.
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  const double below = top + static_cast<double>(rows) * kCell + 14;
  // Rounded up, so labels never get less than their room: cells 16.2 wide give 44 / 16.2 = 2.7, a
  // label on every third week; cells 40 wide give one on every second.
  const auto every = static_cast<size_t>(std::ceil(kWeekLabelWidth / cellWidth));
  for (size_t column = 0; column < weeks.size(); column += every) {
    text(cr, kLeft + static_cast<double>(column) * cellWidth, below, dayText(weeks[column]).substr(5), 10);
  }
  text(cr, kLeft, below + 14, "weeks from " + dayText(weeks.front()) + " (month-day of each Monday)", 10);
}

// The scale of the heat map, from the dark end (50% and below) to 100%.
void drawLegend(cairo_t* cr, double top) {
  constexpr double kLegendWidth = 200;
  const double left = kWidth - kRight - kLegendWidth - 40;  // room for "100%" on its right
  // Each shade gets 200 / 21, about 9.5 units; the rectangles are drawn 0.5 wider so that no white
  // seam shows between them.
  const double step = kLegendWidth / kShades;
  for (size_t shade = 0; shade < kShades; ++shade) {
    const Colour c = shadeColour(shade);
    cairo_set_source_rgb(cr, c.r, c.g, c.b);
    cairo_rectangle(cr, left + step * static_cast<double>(shade), top - 18, step + 0.5, 10);
    cairo_fill(cr);
  }
  cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
  text(cr, left - 6, top - 9, "50% or less", 10, true);
  text(cr, left + kLegendWidth + 4, top - 9, "100%", 10);
}

// The most frequent confusions as bars: "H heard as 5" and how often.
void drawConfusions(cairo_t* cr, const ProgressSummary& summary, double top) {
  cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
  text(cr, kLeft, top - 8, "Most frequent confusions (first answers)", 13);
  // The bars are scaled to the first confusion, so the list must not be empty and must start with
  // the highest count. With 40 at the top, a count of 20 gets half of the 700 units of barRoom.
  const double most = static_cast<double>(summary.confusions.front().count);
  const double barRoom = kWidth - kLeft - kRight - 160;
  for (size_t i = 0; i < summary.confusions.size(); ++i) {
    const Confusion& c = summary.confusions[i];
    const double y = top + static_cast<double>(i) * kConfusionRow;
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    text(cr, kLeft, y + 11, c.sent + " heard as " + c.typed, 11);
    cairo_set_source_rgb(cr, 0.229, 0.322, 0.546);
    cairo_rectangle(cr, kLeft + 110, y + 2, barRoom * static_cast<double>(c.count) / most, kConfusionRow - 4);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.3, 0.3, 0.3);
    text(cr, kLeft + 116 + barRoom * static_cast<double>(c.count) / most, y + 11, std::to_string(c.count),
         10);
  }
}

}  // namespace

// Returns an empty string on success, else a message. With a Png format the file is written only
// after all drawing has succeeded; the SVG and PDF surfaces are tied to the file from their
// creation.
std::string drawChart(const ProgressSummary& summary, const std::string& file) {
  if (summary.days.empty()) return "no answers to draw";
  const size_t rows = std::min(summary.characters.size(), kMostCharacters);
  // The offsets follow the calls below: plots start at 80 and 310, the second ends at 480, and the
  // heat map starts at 530. With 26 characters the confusions start at 530 + 364 + 70 = 964; the
  // 70 holds the week labels, the caption and the next title.
  const double heatTop = 60 + 2 * (kPlotHeight + 60) + 10;
  const double confusionsTop = heatTop + static_cast<double>(rows) * kCell + 70;
  const double height =
      summary.confusions.empty()
          ? confusionsTop - 20
          : confusionsTop + static_cast<double>(summary.confusions.size()) * kConfusionRow + 20;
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
  // cairo returns a surface object even when creation fails, so it is owned before its status is
  // checked and released on every return below.
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surfaceOwner(surface,
                                                                                  cairo_surface_destroy);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    return cairo_status_to_string(cairo_surface_status(surface));
  }
  cairo_t* cr = cairo_create(surface);
  // An image surface starts out black and the others transparent, so the background is painted
  // first.
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  cairo_set_source_rgb(cr, 0, 0, 0);
  const std::string first = dayText(summary.days.front().day);
  const std::string last = dayText(summary.days.back().day);
  char title[160];
  // The joined "from ... to ..." text is a temporary that lives until the end of this statement,
  // long enough for snprintf to copy it.
  std::snprintf(title, sizeof title, "ditdah progress: %lld first answers, %s %s",
                static_cast<long long>(summary.answers), first == last ? "on" : "from",
                first == last ? first.c_str() : (first + " to " + last).c_str());
  text(cr, kLeft, 30, title, 16);
  drawSeries(cr, summary, 80, "Accuracy per practice day", 100, "%", dayAccuracy);
  // Starting at 0.5 keeps the scale above zero even when no day has a median. A slowest day of 1.2
  // s puts the top line at 1.32 s, which leaves a little room above the curve.
  double slowest = 0.5;
  for (const DayProgress& d : summary.days) slowest = std::max(slowest, dayMedianSeconds(d));
  drawSeries(cr, summary, 80 + kPlotHeight + 60, "Median recognition time per practice day", slowest * 1.1,
             " s", dayMedianSeconds);
  drawHeatMap(cr, summary, heatTop, rows);
  drawLegend(cr, heatTop);
  if (!summary.confusions.empty()) drawConfusions(cr, summary, confusionsTop);
  // A cairo context keeps its first error and ignores later drawing, so one check covers
  // everything above. It has to be read before the context is destroyed.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  if (drawn != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(drawn);
  if (format == ChartFormat::Png) {
    const cairo_status_t written = cairo_surface_write_to_png(surface, file.c_str());
    if (written != CAIRO_STATUS_SUCCESS) return cairo_status_to_string(written);
  }
  // Finishing writes out what an SVG or PDF surface still holds, so a failed write can first show
  // in the status after it. It comes after the PNG is saved, since a finished surface can no
  // longer be used.
  cairo_surface_finish(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    return cairo_status_to_string(cairo_surface_status(surface));
  }
  return {};
}

}  // namespace practice::progress
