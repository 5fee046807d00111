// The chart's files, opened and checked by their format: the PNG decodes at its size with the
// heat map's colours in it, the SVG and the PDF are whole documents.
#include "practice/progress/progress_chart.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>

#include "progress/progress_db.h"

namespace {

using namespace practice::progress;

// Three weeks of answers of a weak K and a strong E.
ProgressSummary threeWeeks() {
  ProgressTally tally(1.8e9);
  AnswerRow row;
  for (int i = 2000; i > 0; --i) {
    row.answered = 1.8e9 - i * 900.0;
    row.sent = i % 2 != 0 ? "K" : "E";
    row.hit = i % 2 != 0 ? i % 5 < 2 : i % 10 != 0;
    row.typed = row.hit ? row.sent : (row.sent == "K" ? "R" : "I");
    row.recognitionMs = 300 + i % 500;
    row.runId = i / 50;
    row.elementRate = 20;
    tally.add(row);
  }
  return tally.finish();
}

std::string contents(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

class ProgressChartTest : public ::testing::Test {
 protected:
  std::filesystem::path folder = progress_testing::scratchFolder();
  ProgressSummary summary = threeWeeks();
  ~ProgressChartTest() override { std::filesystem::remove_all(folder); }
};

// The colour at a point of a decoded PNG.
struct Pixel {
  unsigned red, green, blue;
};
Pixel pixelAt(cairo_surface_t* image, int x, int y) {
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const auto value =
      *(reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(y) * stride) + x);
  return {(value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff};
}

TEST_F(ProgressChartTest, APngDecodesAtItsSizeWithTheWeakCharacterDarkAndTheStrongLight) {
  const auto file = folder / "chart.PNG";
  ASSERT_EQ(drawChart(summary, file.string()), "");
  cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 960);
  EXPECT_GT(cairo_image_surface_get_height(image), 500);
  // The heat map's first row is K (weakest first, at 40%): the dark violet end of the scale,
  // which reads as weak without telling red from green. E (80%) below it is light green.
  const int heatTop = 60 + 2 * (170 + 60) + 10;
  const Pixel weak = pixelAt(image, 80, heatTop + 7);
  EXPECT_LT(weak.red + weak.green, 160u);
  EXPECT_GT(weak.blue, 60u);
  const Pixel strong = pixelAt(image, 80, heatTop + 14 + 7);
  EXPECT_GT(strong.green, 150u);
  EXPECT_GT(strong.red + strong.green, weak.red + weak.green + 150);
  // The legend's two ends, beside the heat map's title, are the two ends of the scale.
  const Pixel darkEnd = pixelAt(image, 960 - 30 - 40 - 198, heatTop - 13);
  const Pixel lightEnd = pixelAt(image, 960 - 30 - 40 - 2, heatTop - 13);
  EXPECT_LT(darkEnd.red + darkEnd.green, 100u);
  EXPECT_GT(lightEnd.red, 200u);
  EXPECT_GT(lightEnd.green, 200u);
  cairo_surface_destroy(image);
}

TEST_F(ProgressChartTest, AOneDayChartLabelsItsDayUnderItsPoint) {
  ProgressTally tally(1.8e9);
  AnswerRow row{.answered = 1.8e9 - 3600,
                .sent = "K",
                .typed = "K",
                .hit = true,
                .recognitionMs = 400,
                .runId = 1,
                .elementRate = 20};
  for (int i = 0; i < 30; ++i) tally.add(row);
  const auto file = folder / "one.png";
  ASSERT_EQ(drawChart(tally.finish(), file.string()), "");
  cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  // Ink under the point in the middle, none at the left end where a second day would begin.
  const int labelRow = 80 + 170 + 10;
  const auto inked = [&](int from, int to) {
    for (int x = from; x < to; ++x) {
      for (int y = labelRow - 2; y < labelRow + 6; ++y) {
        if (pixelAt(image, x, y).red < 128) return true;
      }
    }
    return false;
  };
  const int middle = 70 + (960 - 70 - 30) / 2;
  EXPECT_TRUE(inked(middle - 20, middle + 20));
  EXPECT_FALSE(inked(70, 120));
  cairo_surface_destroy(image);
}

TEST_F(ProgressChartTest, SvgAndPdfAreWholeDocuments) {
  ASSERT_EQ(drawChart(summary, (folder / "chart.svg").string()), "");
  const std::string svg = contents(folder / "chart.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.find_last_not_of('\n') - 5, 6), "</svg>");
  EXPECT_LT(svg.size(), 200'000u);

  ASSERT_EQ(drawChart(summary, (folder / "chart.pdf").string()), "");
  const std::string pdf = contents(folder / "chart.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
  EXPECT_EQ(pdf.substr(pdf.find_last_not_of('\n') - 4, 5), "%%EOF");
  EXPECT_GT(pdf.size(), 2000u);
}

// A year of daily practice of every character: each shade of the heat map is one path and a
// year of days one line, so the SVG stays a few hundred kilobytes (drawn cell by cell and point
// by point it was over 900 KB).
TEST_F(ProgressChartTest, AYearOfEveryCharacterMakesAnSvgOfReasonableSize) {
  const std::string characters = "KMURESNAPTLWI.JZ=FOY,VG5/Q92H38B?47C1D60X+-";
  ProgressTally tally(1.8e9);
  AnswerRow row;
  for (int i = 365 * 43 * 4; i > 0; --i) {
    row.answered = 1.8e9 - i * (365.0 * 86400 / (365 * 43 * 4));
    row.sent = characters.substr(static_cast<size_t>(i) % characters.size(), 1);
    row.hit = (i * 7919) % 100 < 50 + 45 * (365 * 43 * 4 - i) / (365 * 43 * 4);
    row.typed = row.hit ? row.sent : "E";
    row.recognitionMs = 400 + i % 300;
    row.runId = i / 100;
    tally.add(row);
  }
  const ProgressSummary year = tally.finish();
  ASSERT_GE(year.days.size(), 364u);
  ASSERT_EQ(year.characters.size(), characters.size());
  const auto file = folder / "year.svg";
  ASSERT_EQ(drawChart(year, file.string()), "");
  EXPECT_LT(std::filesystem::file_size(file), 500'000u);
}

TEST_F(ProgressChartTest, AFileThatCannotBeWrittenIsSaid) {
  EXPECT_EQ(drawChart(summary, (folder / "no" / "chart.png").string()),
            "error while writing to output stream");
  EXPECT_EQ(drawChart(summary, (folder / "chart.gif").string()),
            "the chart's file must end in .png, .svg or .pdf");
  EXPECT_EQ(drawChart(ProgressSummary{}, (folder / "chart.png").string()), "no answers to draw");
}

// cairo and fontconfig keep their font caches until the process ends: let them go, so the
// sanitized run's leak check sees only what the chart itself would leak.
class FontCachesReleased : public ::testing::Environment {
 public:
  void TearDown() override {
    cairo_debug_reset_static_data();
    FcFini();
  }
};
const auto* const kFontCaches = ::testing::AddGlobalTestEnvironment(new FontCachesReleased);

}  // namespace
