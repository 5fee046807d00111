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

TEST_F(ProgressChartTest, APngDecodesAtItsSizeWithTheWeakCharacterInRed) {
  const auto file = folder / "chart.PNG";
  ASSERT_EQ(drawChart(summary, file.string()), "");
  cairo_surface_t* image = cairo_image_surface_create_from_png(file.c_str());
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(image), 960);
  EXPECT_GT(cairo_image_surface_get_height(image), 500);
  // The first row of the heat map is K (weakest first), at 40%: red, not green.
  const unsigned char* pixels = cairo_image_surface_get_data(image);
  const int stride = cairo_image_surface_get_stride(image);
  const int heatTop = 60 + 2 * (170 + 60) + 10;
  const auto* pixel =
      reinterpret_cast<const std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(heatTop + 7) * stride) + 80;
  const unsigned red = (*pixel >> 16) & 0xff;
  const unsigned green = (*pixel >> 8) & 0xff;
  EXPECT_GT(red, 150u);
  EXPECT_LT(green, 150u);
  cairo_surface_destroy(image);
}

TEST_F(ProgressChartTest, SvgAndPdfAreWholeDocuments) {
  ASSERT_EQ(drawChart(summary, (folder / "chart.svg").string()), "");
  const std::string svg = contents(folder / "chart.svg");
  EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
  EXPECT_NE(svg.find("<svg"), std::string::npos);
  EXPECT_EQ(svg.substr(svg.find_last_not_of('\n') - 5, 6), "</svg>");

  ASSERT_EQ(drawChart(summary, (folder / "chart.pdf").string()), "");
  const std::string pdf = contents(folder / "chart.pdf");
  EXPECT_EQ(pdf.rfind("%PDF-1.", 0), 0u);
  EXPECT_EQ(pdf.substr(pdf.find_last_not_of('\n') - 4, 5), "%%EOF");
  EXPECT_GT(pdf.size(), 2000u);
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
