#pragma once
// Measuring instruments for the band tests, independent of the code they measure: power,
// a Goertzel detector, and a windowed FFT whose bins add up to the power in a band.

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace band_test {

inline double meanSquare(const std::vector<float>& x, std::size_t from, std::size_t to) {
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
  return sum / static_cast<double>(to - from);
}

inline double decibels(double powerRatio) { return 10 * std::log10(powerRatio); }

// The power of the sine at `frequency` in x[from, to).
inline double tonePower(const std::vector<float>& x, std::size_t from, std::size_t to, double frequency,
                        double rate) {
  const double w = 2 * std::numbers::pi * frequency / rate;
  const double coefficient = 2 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  for (std::size_t i = from; i < to; ++i) {
    const double s = x[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  const double n = static_cast<double>(to - from);
  const double magnitude2 = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
  return 2 * magnitude2 / (n * n);
}

inline void fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; (j & bit) != 0; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const auto step = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (std::size_t k = 0; k < len / 2; ++k, w *= step) {
        const auto u = a[i + k];
        const auto v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// Welch's average of Hann-windowed periodograms: the one-sided power in each bin, so that
// the bins of a band add up to the power there.
inline std::vector<double> powerSpectrum(const std::vector<float>& x, std::size_t from, std::size_t size) {
  std::vector<double> window(size);
  double windowPower = 0;
  for (std::size_t i = 0; i < size; ++i) {
    window[i] =
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(size));
    windowPower += window[i] * window[i];
  }
  std::vector<double> spectrum(size / 2, 0.0);
  int segments = 0;
  for (std::size_t start = from; start + size <= x.size(); start += size / 2, ++segments) {
    std::vector<std::complex<double>> a(size);
    for (std::size_t i = 0; i < size; ++i) a[i] = window[i] * x[start + i];
    fft(a);
    for (std::size_t k = 1; k < size / 2; ++k) {
      spectrum[k] += 2 * std::norm(a[k]) / (static_cast<double>(size) * windowPower);
    }
  }
  for (double& bin : spectrum) bin /= segments;
  return spectrum;
}

inline double bandPower(const std::vector<double>& spectrum, double low, double high, double rate) {
  const double binWidth = rate / (2.0 * static_cast<double>(spectrum.size()));
  double sum = 0;
  for (std::size_t k = 0; k < spectrum.size(); ++k) {
    const double f = static_cast<double>(k) * binWidth;
    if (f >= low && f <= high) sum += spectrum[k];
  }
  return sum;
}

}  // namespace band_test
