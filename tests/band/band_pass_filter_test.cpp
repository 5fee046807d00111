// The receiver's CW filter measured from its impulse response: its -6 and -60 dB widths
// for every width, its shape factor the same throughout, the tone at unity gain, and a
// keyed mark as long after it as before.
#include "console/band/band_pass_filter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <complex>
#include <tuple>
#include <vector>

#include "band/band_fixture.h"
#include "band/signal_measures.h"
#include "console/band/gaussian_noise.h"

namespace console {
namespace {

using namespace band_test;

struct Widths {
  double centreDb;
  double sixDb;
  double sixtyDb;
};

// Where the response, in dB against its value at the tone, last stays above `level` on each
// side of the tone, interpolated between bins.
double widthAt(const std::vector<double>& db, std::size_t toneBin, double level, double binWidth) {
  std::size_t high = toneBin;
  while (high + 1 < db.size() && db[high + 1] > level) ++high;
  std::size_t low = toneBin;
  while (low > 1 && db[low - 1] > level) --low;
  const auto cross = [&](std::size_t inside, std::size_t outside) {
    return static_cast<double>(inside) + (db[inside] - level) / (db[inside] - db[outside]) *
                                             (static_cast<double>(outside) - static_cast<double>(inside));
  };
  return (cross(high, high + 1) - cross(low, low - 1)) * binWidth;
}

Widths measure(double width, double rate, double tone) {
  BandPassFilter filter(tone, width, rate);
  const std::size_t n = 1 << 18;
  std::vector<std::complex<double>> response(n);
  response[0] = filter.process(1);
  for (std::size_t i = 1; i < n; ++i) response[i] = filter.process(0);
  fft(response);
  const double binWidth = rate / static_cast<double>(n);
  std::vector<double> db(n / 2);
  for (std::size_t k = 0; k < n / 2; ++k) db[k] = decibels(std::norm(response[k]) + 1e-30);
  const auto toneBin = static_cast<std::size_t>(std::lround(tone / binWidth));
  const double centre = db[toneBin];
  for (double& d : db) d -= centre;
  return {centre, widthAt(db, toneBin, -6, binWidth), widthAt(db, toneBin, -60, binWidth)};
}

TEST(BandPassFilter, HasTheShapeOfACwFilterAtEveryWidth) {
  for (const auto& [width, rate, tone] :
       {std::tuple{100.0, 48000.0, 700.0}, std::tuple{250.0, 48000.0, 700.0},
        std::tuple{500.0, 48000.0, 700.0}, std::tuple{1000.0, 48000.0, 700.0},
        std::tuple{2400.0, 48000.0, 700.0}, std::tuple{3000.0, 48000.0, 700.0},
        std::tuple{500.0, 8000.0, 2000.0}, std::tuple{3000.0, 22050.0, 1200.0}}) {
    const Widths w = measure(width, rate, tone);
    SCOPED_TRACE(testing::Message() << width << " Hz at " << rate);
    std::printf("filter %6.0f Hz at %5.0f Hz: -6 dB %7.1f Hz, -60 dB %7.1f Hz, ratio %.2f\n", width, rate,
                w.sixDb, w.sixtyDb, w.sixtyDb / w.sixDb);
    EXPECT_NEAR(w.centreDb, 0, 0.01) << "the tone passes whole";
    EXPECT_NEAR(w.sixDb, width, width * 0.005);
    EXPECT_LE(w.sixtyDb, 2.5 * w.sixDb);
    // Near the Nyquist frequency the skirts only get steeper.
    if (rate == 48000) {
      EXPECT_NEAR(w.sixtyDb / w.sixDb, 2.16, 0.07) << "the same shape at every width";
    }
  }
}

// A mark through the filter: its rise and its fall are delayed alike, so it is as long at
// half amplitude as the synthesizer made it; the narrow filter rings over the mark's level
// as a real one does.
TEST(BandPassFilter, DelaysBothEdgesOfAMarkAlike) {
  constexpr double rate = 48000;
  constexpr int tone = 750;  // 64 samples a period, so the envelope is an exact average
  const auto envelope = [&](const std::vector<float>& x) {
    std::vector<double> e(x.size(), 0.0);
    std::complex<double> sum;
    std::vector<std::complex<double>> mixed(x.size());
    for (std::size_t i = 0; i < x.size(); ++i) {
      mixed[i] = static_cast<double>(x[i]) *
                 std::polar(1.0, -2 * std::numbers::pi * tone * static_cast<double>(i) / rate);
      sum += mixed[i];
      if (i >= 64) sum -= mixed[i - 64];
      e[i] = 2 * std::abs(sum) / 64;
    }
    return e;
  };
  const auto halfPoints = [](const std::vector<double>& e) {
    const double peak = *std::max_element(e.begin(), e.end());
    std::vector<double> crossings;
    const double level = kPeak / 2;
    for (std::size_t i = 1; i < e.size(); ++i) {
      if ((e[i - 1] < level) != (e[i] < level)) {
        crossings.push_back(static_cast<double>(i - 1) + (level - e[i - 1]) / (e[i] - e[i - 1]));
      }
    }
    return std::pair{crossings, peak};
  };
  const std::vector<float> clean = keyedTone(0.5, 0.12, 0.2, rate, tone);
  const auto [cleanEdges, cleanPeak] = halfPoints(envelope(clean));
  ASSERT_EQ(cleanEdges.size(), 2U);
  for (const double width : {100.0, 250.0, 500.0, 2400.0}) {
    BandPassFilter filter(tone, width, rate);
    std::vector<float> heard(clean.size());
    for (std::size_t i = 0; i < clean.size(); ++i) heard[i] = static_cast<float>(filter.process(clean[i]));
    const auto [edges, peak] = halfPoints(envelope(heard));
    SCOPED_TRACE(width);
    ASSERT_EQ(edges.size(), 2U);
    const double lengthChange = (edges[1] - edges[0] - (cleanEdges[1] - cleanEdges[0])) / rate;
    std::printf("filter %5.0f Hz: edges %.2f ms later, mark %+.3f ms, overshoot %.1f %%\n", width,
                (edges[0] - cleanEdges[0]) / rate * 1000, lengthChange * 1000, (peak / cleanPeak - 1) * 100);
    EXPECT_NEAR(lengthChange, 0, 0.0003);
    if (width <= 250) {
      EXPECT_GT(peak, cleanPeak * 1.05) << "rings";
    }
  }
}

// A tone at the Nyquist frequency (4000 Hz at 8000 Hz, which the synthesizer keeps silent)
// or a filter wider than the band below it: still a filter, never NaN or a blow-up.
TEST(BandPassFilter, StaysFiniteAtTheEdgesOfTheBand) {
  for (const auto& [centre, width, rate] :
       {std::tuple{4000.0, 100.0, 8000.0}, std::tuple{50.0, 3000.0, 8000.0},
        std::tuple{3990.0, 3000.0, 8000.0}, std::tuple{100.0, 100.0, 192000.0}}) {
    BandPassFilter filter(centre, width, rate);
    double largest = 0;
    GaussianNoise noise(1);
    for (int i = 0; i < 80000; ++i) largest = std::max(largest, std::abs(filter.process(noise.next())));
    EXPECT_TRUE(std::isfinite(largest)) << centre;
    EXPECT_LT(largest, 20) << centre;
    EXPECT_GT(filter.highEdge(), filter.lowEdge()) << centre;
  }
}

}  // namespace
}  // namespace console
