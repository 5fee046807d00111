/*
 * Redraws one status line over itself, held back first by the length of sound and then by wall
 * time. drawn_ records that a line is on screen: finish and abandon do nothing without one, and
 * each clears the flag, so a call after either has no effect.
 */
#include "practice/render/render_progress.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "console/steady_clock.h"

namespace practice {

namespace {
constexpr double kShownAfterSeconds = 5;  // of sound
constexpr double kRedrawInterval = 0.1;   // of wall time
}  // namespace

RenderProgress::RenderProgress(bool shown, std::string outputName, std::uint64_t inputBytes)
    : shown_(shown), outputName_(std::move(outputName)), inputBytes_(inputBytes) {}

std::string RenderProgress::clockText(double seconds) {
  // Fractions are dropped and negative times count as 0: 3723.9 becomes 3723, shown as 1:02:03.
  const auto whole = static_cast<long long>(std::floor(std::max(seconds, 0.0)));
  char text[32];
  if (whole >= 3600) {
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60, whole % 60);
  } else {
    std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  }
  return text;
}

void RenderProgress::update(std::uint64_t bytesRead, double soundSeconds) {
  if (!shown_ || soundSeconds < kShownAfterSeconds) return;
  const double now = console::steadySeconds();
  // The first line is drawn without waiting; the interval counts only between redraws.
  if (drawn_ && now - lastDrawn_ < kRedrawInterval) return;
  lastDrawn_ = now;
  std::string text = "Rendering " + outputName_ + ": " + clockText(soundSeconds) + " of Morse";
  // An unknown size leaves the percentage out, which also avoids dividing by zero.
  if (inputBytes_ > 0) {
    const auto percent =
        static_cast<int>(100.0 * static_cast<double>(bytesRead) / static_cast<double>(inputBytes_));
    // Capped because more bytes may be read than the size given at the start.
    text += ", " + std::to_string(std::min(percent, 100)) + " % of the text";
  }
  draw(text);
}

void RenderProgress::finish(double soundSeconds) {
  if (!drawn_) return;
  // Drawn regardless of the redraw interval, so the last line shows the final length.
  draw("Rendered " + outputName_ + ": " + clockText(soundSeconds) + " of Morse");
  std::fputc('\n', stderr);
  drawn_ = false;
}

void RenderProgress::abandon() {
  if (!drawn_) return;
  std::fputs("\r\033[K", stderr);
  drawn_ = false;
}

void RenderProgress::draw(const std::string& text) {
  // Back to the start of the line and clear to its end, so a shorter text leaves nothing behind.
  std::fprintf(stderr, "\r%s\033[K", text.c_str());
  std::fflush(stderr);
  drawn_ = true;
}

}  // namespace practice
