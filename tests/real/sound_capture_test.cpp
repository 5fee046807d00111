// The real audio path, end to end and headless: tones go through each real sink (libpulse,
// and alsa-lib through ALSA's pulse plug-in) into a private PulseAudio server, are recorded
// from its monitor, and every edge is measured against the timeline the machine asked for.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <thread>
#include <vector>

#include "console/real/sound/alsa_sink.h"
#include "console/real/sound/pulse_sink.h"
#include "console/steady_clock.h"
#include "pulse_null_sink.h"
#include "short_buffer_client.h"

namespace console {
namespace {

using testing::PulseNullSink;
using testing::ShortBufferClient;
using namespace std::chrono_literals;

// A quarter of the sample rate: the envelope of every sample is exact from its neighbours.
constexpr int kProbeFrequency = 12000;
constexpr double kRate = PulseNullSink::kRate;

void sleepUntil(double seconds) {
  const double wait = seconds - steadySeconds();
  if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
}

void waitFor(const std::function<bool()>& done, double seconds) {
  const double until = steadySeconds() + seconds;
  while (!done() && steadySeconds() < until) std::this_thread::sleep_for(10ms);
}

// Hands tones to the sink the way the machine's tone queue does: each one as soon as the
// one before has less than a sixteenth of a tick left, which is the least warning a sink
// ever gets. Remembers the model time of every tone edge.
class Player {
 public:
  explicit Player(ToneSink& sink) : sink_(sink), t_(steadySeconds() + 0.02) {}
  void sound(int frequency, float ticks) {
    const double end = t_ + static_cast<double>(ticks) / kTicksPerSecond;
    sleepUntil(t_ - 1.0 / 16 / kTicksPerSecond);
    sink_.play({frequency, t_, end});
    if (frequency != kRestFrequency) {
      edges.push_back(t_);
      edges.push_back(end);
    }
    t_ = end;
  }
  // Letters of dots and dashes at `wpm`, with the code sender's spacing.
  void send(const char* pattern, float wpm, int repeats) {
    const float dot = 21.84f / wpm;
    for (int r = 0; r < repeats; ++r) {
      for (const char* p = pattern; *p != '\0'; ++p) {
        if (*p == ' ') {
          sound(kRestFrequency, 109.2f / wpm);
          continue;
        }
        sound(kProbeFrequency, *p == '-' ? dot * 3 : dot);
        sound(kRestFrequency, dot);
      }
    }
  }
  void finish() { sleepUntil(t_ + 0.2); }
  std::vector<double> edges;

 private:
  ToneSink& sink_;
  double t_;
};

struct Edge {
  double at;        // sample, to a fraction
  double riseTime;  // 10 % to 90 % of a rising edge, in samples (0 for a falling one)
};

std::vector<Edge> measureEdges(const std::vector<float>& x, double peak) {
  std::vector<Edge> edges;
  double last = 0;
  double at10 = 0;
  double at90 = 0;
  const auto crossed = [&](double a, double b, double level, std::size_t n) {
    return static_cast<double>(n) - 1 + (level - a) / (b - a);
  };
  for (std::size_t n = 1; n + 1 < x.size(); ++n) {
    const double q = (static_cast<double>(x[n + 1]) - x[n - 1]) / 2;
    const double env = std::sqrt(static_cast<double>(x[n]) * x[n] + q * q) / peak;
    if (last < 0.1 && env >= 0.1) at10 = crossed(last, env, 0.1, n);
    if (last < 0.9 && env >= 0.9) {
      at90 = crossed(last, env, 0.9, n);
      if (!edges.empty() && edges.back().riseTime < 0) edges.back().riseTime = at90 - at10;
    }
    if ((last < 0.5) != (env < 0.5)) edges.push_back({crossed(last, env, 0.5, n), env >= 0.5 ? -1.0 : 0.0});
    last = env;
  }
  return edges;
}

struct Fit {
  double worst = 0;  // samples, after removing the constant latency
  double drift = 0;  // samples, last edges against first edges
};

// Compares captured edges with model edges (seconds) of one stretch of playing.
Fit compare(const std::vector<Edge>& captured, std::size_t from, const std::vector<double>& model) {
  double offset = 0;
  for (std::size_t k = 0; k < model.size(); ++k) offset += captured[from + k].at - model[k] * kRate;
  offset /= static_cast<double>(model.size());
  Fit fit;
  const auto residual = [&](std::size_t k) { return captured[from + k].at - model[k] * kRate - offset; };
  for (std::size_t k = 0; k < model.size(); ++k) fit.worst = std::max(fit.worst, std::abs(residual(k)));
  double first = 0;
  double lastFew = 0;
  for (std::size_t k = 0; k < 10; ++k) {
    first += residual(k) / 10;
    lastFew += residual(model.size() - 1 - k) / 10;
  }
  fit.drift = lastFew - first;
  return fit;
}

enum class Path { Pulse, Alsa };

class SoundCapture : public ::testing::TestWithParam<Path> {
 protected:
  void SetUp() override {
    std::string why;
    if (!pulse_.start(why)) GTEST_SKIP() << "no sound server for the capture: " << why;
  }
  std::unique_ptr<SoundDevice> openSink(const SoundOptions& options = {}) {
    if (GetParam() == Path::Pulse) return std::make_unique<PulseSink>(options);
    return std::make_unique<AlsaSink>(options);
  }
  PulseNullSink pulse_;
};

INSTANTIATE_TEST_SUITE_P(BothPaths, SoundCapture, ::testing::Values(Path::Pulse, Path::Alsa),
                         [](const auto& param) {
                           return std::string(param.param == Path::Pulse ? "Pulse" : "Alsa");
                         });

TEST_P(SoundCapture, EveryEdgeLandsOnTheModelAndTheStreamStopsWhenIdle) {
  std::string why;
  if (!pulse_.startRecording(why)) GTEST_SKIP() << why;
  auto owned = openSink();
  SoundDevice& sink = *owned;
  ASSERT_TRUE(sink.waitUntilOpen(5)) << sink.afterEndNote();

  Player first(sink);
  first.send(".-- -.-. ", 25, 4);   // 48 ms dots
  first.send("-.-- ..-. ", 60, 6);  // 20 ms dots
  first.finish();
  const SoundStats playing = sink.stats();
  EXPECT_TRUE(playing.running);

  waitFor([&] { return !sink.stats().running; }, 6);
  const SoundStats idle = sink.stats();
  ASSERT_FALSE(idle.running) << "the stream must stop a few seconds after the last tone";
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(sink.stats().callbacks, idle.callbacks) << "an idle sink must not be called back";

  Player second(sink);  // after a restart
  second.send("-.-. --.- ", 25, 2);
  second.finish();
  const SoundStats end = sink.stats();
  const std::vector<float> x = pulse_.stopRecording();

  const std::vector<Edge> edges = measureEdges(x, 0.5);
  if (const char* dump = std::getenv("DITDAH_CAPTURE_DUMP")) {
    std::ofstream(dump, std::ios::binary)
        .write(reinterpret_cast<const char*>(x.data()),
               static_cast<std::streamsize>(x.size() * sizeof(float)));
    std::ofstream model(std::string(dump) + ".model");
    for (double t : first.edges) model << t << "\n";
    model << "restart\n";
    for (double t : second.edges) model << t << "\n";
  }
  ASSERT_EQ(edges.size(), first.edges.size() + second.edges.size());
  const Fit a = compare(edges, 0, first.edges);
  const Fit b = compare(edges, first.edges.size(), second.edges);
  double slowestRise = 0;
  double fastestRise = 1e9;
  for (const Edge& e : edges) {
    if (e.riseTime <= 0) continue;
    slowestRise = std::max(slowestRise, e.riseTime);
    fastestRise = std::min(fastestRise, e.riseTime);
  }
  std::printf(
      "capture: %zu edges; worst error %.3f samples (%.4f ms) then %.3f after restart; "
      "drift %.3f samples; rise 10-90 %% %.2f-%.2f ms; render lag %.1f ms, device "
      "latency %.1f ms; closest block end %.1f ms ahead of the clock; late tones %llu, moves %llu, "
      "underflows %llu, starts %llu\n",
      edges.size(), a.worst, a.worst / kRate * 1e3, b.worst, a.drift, fastestRise / kRate * 1e3,
      slowestRise / kRate * 1e3, end.renderLag * 1e3, end.deviceLatency * 1e3, end.closestAhead * 1e3,
      static_cast<unsigned long long>(end.lateSegments), static_cast<unsigned long long>(end.timelineMoves),
      static_cast<unsigned long long>(end.underflows), static_cast<unsigned long long>(end.streamStarts));
  EXPECT_LE(a.worst, 1.0);
  EXPECT_LE(b.worst, 1.0);
  EXPECT_LE(std::abs(a.drift), 1.0);
  EXPECT_EQ(end.lateSegments, 0u);
  EXPECT_EQ(end.timelineMoves, 0u) << "a moved rest breaks the model's timing";
  EXPECT_EQ(end.streamStarts, 2u);
  // Every onset is whole (a clipped one rises abruptly): the 5 ms raised cosine takes
  // 2.95 ms from 10 % to 90 %.
  EXPECT_NEAR(fastestRise / kRate * 1e3, 2.95, 0.15);
  EXPECT_NEAR(slowestRise / kRate * 1e3, 2.95, 0.15);
  EXPECT_EQ(sink.afterEndNote(), "");
}

// The first tone opens the device; ALSA's start through its pulse plug-in (slow in a sanitized build) may
// take longer than that tone waits, so it is sounded before the recording that counts.
void primeStream(SoundDevice& sink) {
  Player(sink).send(".", 25, 1);
  waitFor([&] { return sink.stats().running; }, 3);
  std::this_thread::sleep_for(300ms);  // until it has sounded
}

// Tones found in a capture: a rise and a fall at least 10 ms apart (a frozen server's last
// scrap of buffer may sound for a moment when it thaws; that is not a tone).
std::size_t tonesIn(const std::vector<float>& x) {
  const std::vector<Edge> edges = measureEdges(x, 0.5);
  std::size_t tones = 0;
  for (std::size_t i = 0; i + 1 < edges.size(); ++i) {
    if (edges[i].riseTime != 0 && edges[i + 1].at - edges[i].at >= 0.010 * kRate) ++tones;
  }
  return tones;
}

// A server that freezes (SIGSTOP) or dies mid-run silences the sink, which says so after the
// end; the next tones after the retry delay sound again, on the same server or a new one.
TEST_P(SoundCapture, ALostServerSilencesOnlyUntilItAnswersAgain) {
  struct Case {
    const char* what;
    bool kill;
  };
  for (const Case c : {Case{"frozen", false}, Case{"killed", true}}) {
    SCOPED_TRACE(c.what);
    if (c.kill && GetParam() == Path::Alsa) continue;  // ALSA's plug-in keeps its server
    SoundOptions options;
    options.retrySeconds = 0.1;  // the tries while it is gone wait 0.1, 0.2, 0.4 s and so on
    auto owned = openSink(options);
    SoundDevice& sink = *owned;
    ASSERT_TRUE(sink.waitUntilOpen(5));
    Player player(sink);
    player.send("...", 25, 1);
    if (c.kill) {
      pulse_.kill();
    } else {
      pulse_.freeze();
    }
    player.send("... --- ...", 25, 1);
    waitFor([&] { return sink.stats().failed; }, 3);
    const SoundStats lost = sink.stats();
    EXPECT_TRUE(lost.failed) << lost.callbacks << " callbacks, " << lost.losses << " losses, "
                             << lost.streamStarts << " starts";
    std::string why;
    if (c.kill) {
      ASSERT_TRUE(pulse_.start(why)) << why;
    } else {
      pulse_.thaw();
    }
    // Tones until one finds the device again, past the frozen stream's rest.
    std::this_thread::sleep_for(400ms);
    for (const double until = steadySeconds() + 8; !sink.stats().running && steadySeconds() < until;) {
      Player(sink).send(".", 25, 1);
      std::this_thread::sleep_for(100ms);
    }
    primeStream(sink);
    ASSERT_TRUE(pulse_.startRecording(why)) << why;
    Player again(sink);
    again.send("... ", 25, 2);
    again.finish();
    const std::vector<float> x = pulse_.stopRecording();
    std::string at;
    for (const Edge& e : measureEdges(x, 0.5)) at += " " + std::to_string(static_cast<long>(e.at));
    EXPECT_EQ(tonesIn(x), 6u) << "the sound must come back:" << at;
    EXPECT_GE(sink.stats().losses, 1u);
    EXPECT_NE(sink.afterEndNote().find("ditdah1: the sound went silent for a while ("), std::string::npos)
        << sink.afterEndNote();
  }
}

// A run that wants the other stream shape gets it even when its first tone follows at once,
// while the stream of the tones before still runs silent.
TEST_P(SoundCapture, ARunsStreamShapeIsTakenWhenItsFirstToneFollowsAtOnce) {
  auto owned = openSink();
  SoundDevice& sink = *owned;
  ASSERT_TRUE(sink.waitUntilOpen(5));
  Player before(sink);
  before.send("..", 25, 1);
  before.finish();
  ASSERT_TRUE(sink.stats().running);
  const std::uint64_t starts = sink.stats().streamStarts;
  sink.setUrgency(ToneUrgency::Relaxed);
  const double t = steadySeconds() + 0.02;
  sink.play({kProbeFrequency, t, t + 0.05});
  sink.play({kRestFrequency, t + 0.05, t + 0.1});
  // Opening takes a while through ALSA's pulse plug-in, the more so under the
  // sanitizers; the old stream, kept open, never counts a start.
  waitFor([&] { return sink.stats().streamStarts > starts; }, 5);
  EXPECT_EQ(sink.stats().streamStarts, starts + 1) << "the silent stream of the other shape must close";
  EXPECT_TRUE(sink.stats().running);
}

// DITDAH_AUDIO_DEVICE: a sink that exists plays there quietly; an unknown one falls back to
// the default and says so once after the end.
TEST_P(SoundCapture, ANamedDevicePlaysAndAnUnknownOneFallsBackToTheDefault) {
  struct Case {
    const char* device;
    bool noted;
  };
  const Case known = GetParam() == Path::Pulse ? Case{"capture", false} : Case{"pulse", false};
  for (const Case c : {known, Case{"no-such-device", true}}) {
    SCOPED_TRACE(c.device);
    SoundOptions options;
    options.device = c.device;
    auto owned = openSink(options);
    SoundDevice& sink = *owned;
    ASSERT_TRUE(sink.waitUntilOpen(5));
    primeStream(sink);
    std::string why;
    ASSERT_TRUE(pulse_.startRecording(why)) << why;
    Player player(sink);
    player.send("-.-", 25, 1);
    player.finish();
    const std::vector<float> x = pulse_.stopRecording();
    EXPECT_EQ(tonesIn(x), 3u);
    const std::string note = sink.afterEndNote();
    if (c.noted) {
      EXPECT_EQ(note.rfind("ditdah1: no sound device \"no-such-device\"", 0), 0u) << note;
      EXPECT_EQ(note.find('\n'), std::string::npos) << "one line: " << note;
    } else {
      EXPECT_EQ(note, "");
    }
  }
}

// The worst error of the spans between captured edges against the model's (seconds), in
// samples: the tones, and the rests between them.
struct SpanFit {
  double tones = 0;
  double rests = 0;
};

SpanFit compareSpans(const std::vector<Edge>& captured, std::size_t from, const std::vector<double>& model) {
  SpanFit fit;
  for (std::size_t k = 0; k + 1 < model.size(); ++k) {
    const double error =
        captured[from + k + 1].at - captured[from + k].at - (model[k + 1] - model[k]) * kRate;
    double& worst = k % 2 == 0 ? fit.tones : fit.rests;
    worst = std::max(worst, std::abs(error));
  }
  return fit;
}

// Beside another program with a short buffer, on a sink that rewinds as a card's does, both
// stream shapes (a practice run from a file, and the prompt one of the tone menu and the
// keyboard) sound every tone and every rest exactly as the model has them, from the first
// tone of each run: the server takes our queue faster than the clock's pace at a stream's
// start and while it rewinds, and nothing of that may reach a rest. Three runs in a row on
// the same server, each on a stream of its own, as a learner's runs from a file follow each
// other (a server that has served a stream before behaves differently from a fresh one).
class SoundCaptureBesideAnotherClient : public ::testing::TestWithParam<ToneUrgency> {};

std::string shapeName(const ::testing::TestParamInfo<ToneUrgency>& param) {
  return param.param == ToneUrgency::Relaxed ? "Relaxed" : "Prompt";
}

INSTANTIATE_TEST_SUITE_P(BothShapes, SoundCaptureBesideAnotherClient,
                         ::testing::Values(ToneUrgency::Relaxed, ToneUrgency::Prompt), shapeName);

TEST_P(SoundCaptureBesideAnotherClient, EveryToneAndRestAsTimedOnARewindingSink) {
  PulseNullSink pulse;
  std::string why;
  if (!pulse.start(why, PulseNullSink::Rewinds::Yes)) GTEST_SKIP() << "no sound server: " << why;
  ShortBufferClient other;
  ASSERT_TRUE(other.start(why)) << why;
  SoundOptions options;
  options.idleStopSeconds = 0.5;  // each run on a stream of its own
  PulseSink sink(options);
  ASSERT_TRUE(sink.waitUntilOpen(5));
  sink.setUrgency(GetParam());
  ASSERT_TRUE(pulse.startRecording(why)) << why;
  std::vector<std::vector<double>> runs;
  for (int run = 0; run < 3; ++run) {
    Player player(sink);
    player.send("- .... .  --.- ..- .. -.-. -.-  -... .-. --- .-- -.  ..-. --- -..- ", 20, 1);
    player.finish();
    runs.push_back(player.edges);
    waitFor([&] { return !sink.stats().running; }, 3);
  }
  const SoundStats end = sink.stats();
  const std::vector<float> x = pulse.stopRecording();
  std::printf(
      "underflows %llu, resyncs %llu, losses %llu, starts %llu, late tones %llu, timeline moves %llu; "
      "closest "
      "block end %.1f ms ahead of the clock\n",
      static_cast<unsigned long long>(end.underflows), static_cast<unsigned long long>(end.resyncs),
      static_cast<unsigned long long>(end.losses), static_cast<unsigned long long>(end.streamStarts),
      static_cast<unsigned long long>(end.lateSegments), static_cast<unsigned long long>(end.timelineMoves),
      end.closestAhead * 1e3);
  const std::vector<Edge> edges = measureEdges(x, 0.5);
  std::string at;
  for (const Edge& e : edges) at += " " + std::to_string(static_cast<long>(e.at));
  ASSERT_EQ(edges.size(), 3 * runs[0].size()) << "every tone once, whole:" << at;
  std::size_t from = 0;
  for (const std::vector<double>& model : runs) {
    const SpanFit spans = compareSpans(edges, from, model);
    const Fit fit = compare(edges, from, model);
    std::printf(
        "beside a 5 ms client on a rewinding sink, %s, run %zu: %zu edges, tones within %.3f samples, "
        "rests %.3f, worst edge %.3f samples, drift %.3f\n",
        GetParam() == ToneUrgency::Relaxed ? "relaxed" : "prompt", from / model.size() + 1, model.size(),
        spans.tones, spans.rests, fit.worst, fit.drift);
    EXPECT_LE(spans.tones, 1.0) << "every tone as long as the model's";
    EXPECT_LE(spans.rests, 1.0) << "every rest as long as the model's";
    EXPECT_LE(fit.worst, 1.0) << "every edge where the model has it";
    from += model.size();
  }
  EXPECT_EQ(end.streamStarts, 3u);
  EXPECT_EQ(end.losses, 0u);
  EXPECT_EQ(sink.afterEndNote(), "");
}

// A server that stops for a moment in a rest (its machine busy elsewhere) plays out what we
// had queued when it goes on, and may read on past it: the stream underflows. The sound that
// came late in the rest is silence played already, or on a sink that rewinds, plays in its
// place; every tone after the stall is where the model has it, on either sink.
TEST(SoundCaptureAfterAStall, EveryToneAfterAServerStallInARestStaysInPlace) {
  for (const PulseNullSink::Rewinds rewinds : {PulseNullSink::Rewinds::No, PulseNullSink::Rewinds::Yes}) {
    SCOPED_TRACE(rewinds == PulseNullSink::Rewinds::Yes ? "rewinding sink" : "plain sink");
    PulseNullSink pulse;
    std::string why;
    if (!pulse.start(why, rewinds)) GTEST_SKIP() << "no sound server: " << why;
    ShortBufferClient other;
    ASSERT_TRUE(other.start(why)) << why;
    PulseSink sink;
    ASSERT_TRUE(sink.waitUntilOpen(5));
    sink.setUrgency(ToneUrgency::Prompt);  // the shortest queue, the first to run dry
    ASSERT_TRUE(pulse.startRecording(why)) << why;
    Player player(sink);
    // A stall does not always run the stream dry (the server may ask for more in time):
    // one in each of four rests.
    for (int word = 0; word < 4; ++word) {
      player.send("-.-. ", 20, 1);  // returns at the start of the word's rest (300 ms)
      std::this_thread::sleep_for(80ms);
      pulse.freeze();
      std::this_thread::sleep_for(120ms);
      pulse.thaw();
    }
    player.send("--.- ", 20, 1);
    player.finish();
    const SoundStats end = sink.stats();
    const std::vector<float> x = pulse.stopRecording();
    const std::vector<Edge> edges = measureEdges(x, 0.5);
    std::string at;
    for (const Edge& e : edges) at += " " + std::to_string(static_cast<long>(e.at));
    ASSERT_EQ(edges.size(), player.edges.size()) << "every tone once, whole:" << at;
    const SpanFit spans = compareSpans(edges, 0, player.edges);
    const Fit fit = compare(edges, 0, player.edges);
    std::printf(
        "after four 120 ms stalls: underflows %llu, resyncs %llu; rests %.3f, worst edge %.3f samples\n",
        static_cast<unsigned long long>(end.underflows), static_cast<unsigned long long>(end.resyncs),
        spans.rests, fit.worst);
    EXPECT_GE(end.underflows, 1u) << "the stall must have run the stream dry";
    EXPECT_LE(spans.tones, 1.0) << "every tone as long as the model's";
    EXPECT_LE(spans.rests, 1.0) << "every rest as long as the model's";
    EXPECT_LE(fit.worst, 1.0) << "every edge where the model has it";
  }
}

// A minute and a half of sending without a break, beside another program with a short
// buffer, on a sink that does not rewind. PulseAudio's null sink takes our stream a little
// faster than the machine clock runs (200 to 1,000 parts per million), so a timeline that
// never renders ahead of the machine's clock would give it a little less than it plays: the
// queue would shrink until the server found it empty at each request, and from then on every
// tone would have holes (within a minute with the prompt shape's short queue). On the
// device's rate, every tone stays whole. The prompt shape, the first to run dry, is among the
// tests; the relaxed one, 95 s more, only in the sound bench (bench/sound_matrix.py).
class SoundCaptureOverALongRun : public ::testing::TestWithParam<ToneUrgency> {};

// The relaxed shape only where the sound bench asks for it (DITDAH_SOUND_BENCH).
std::vector<ToneUrgency> longRunShapes() {
  if (std::getenv("DITDAH_SOUND_BENCH") != nullptr) return {ToneUrgency::Prompt, ToneUrgency::Relaxed};
  return {ToneUrgency::Prompt};
}

INSTANTIATE_TEST_SUITE_P(Shapes, SoundCaptureOverALongRun, ::testing::ValuesIn(longRunShapes()), shapeName);

TEST_P(SoundCaptureOverALongRun, EveryToneWholeForNinetySecondsBesideAnotherClient) {
  PulseNullSink pulse;
  std::string why;
  if (!pulse.start(why, PulseNullSink::Rewinds::No)) GTEST_SKIP() << "no sound server: " << why;
  ShortBufferClient other;
  ASSERT_TRUE(other.start(why)) << why;
  PulseSink sink;
  ASSERT_TRUE(sink.waitUntilOpen(5));
  sink.setUrgency(GetParam());
  ASSERT_TRUE(pulse.startRecording(why)) << why;
  Player player(sink);
  player.send("- .... .  --.- ..- .. -.-. -.-  -... .-. --- .-- -.  ..-. --- -..- ", 20, 7);
  player.finish();
  const SoundStats end = sink.stats();
  const std::vector<float> x = pulse.stopRecording();
  const std::vector<Edge> edges = measureEdges(x, 0.5);
  const char* shape = GetParam() == ToneUrgency::Relaxed ? "relaxed" : "prompt";
  std::printf(
      "95 s beside a 5 ms client on a plain sink, %s: %zu edges of %zu, underflows %llu, resyncs %llu, clock "
      "%+.0f ppm, lag kept %.1f ms\n",
      shape, edges.size(), player.edges.size(), static_cast<unsigned long long>(end.underflows),
      static_cast<unsigned long long>(end.resyncs), end.clockRateAhead * 1e6, end.lagKept * 1e3);
  ASSERT_EQ(edges.size(), player.edges.size()) << "every tone once, whole";
  const SpanFit spans = compareSpans(edges, 0, player.edges);
  std::printf("95 s beside a 5 ms client on a plain sink, %s: tones within %.3f samples, rests %.3f\n", shape,
              spans.tones, spans.rests);
  EXPECT_LE(spans.tones, 1.0) << "every tone as long as the model's";
  EXPECT_LE(spans.rests, 1.0) << "every rest as long as the model's";
}

// What the clock PCM (bench/alsa_clock) recorded of one stream: its samples from the start to
// the end of playing, and the machine time of the first.
struct ClockRecord {
  std::vector<float> samples;
  double startSeconds = 0;
};

ClockRecord readClockRecord(const std::filesystem::path& log) {
  std::ifstream in(log);
  std::string word;
  long long ns = 0;
  std::size_t first = 0;
  std::size_t end = 0;
  while (in >> word) {
    if (word == "start") in >> first >> ns;
    if (word == "end") in >> end;
  }
  ClockRecord record;
  record.startSeconds = static_cast<double>(ns) / 1e9;
  record.samples.resize(end > first ? end - first : 0);
  std::ifstream raw(std::filesystem::path(log).replace_extension(".f32"), std::ios::binary);
  raw.seekg(static_cast<std::streamoff>(first * sizeof(float)));
  raw.read(reinterpret_cast<char*>(record.samples.data()),
           static_cast<std::streamsize>(record.samples.size() * sizeof(float)));
  return record;
}

// Plain ALSA: the ALSA sink on a PCM that keeps real time like a card and records what it played
// with the machine time of its first frame, so the path has its own exact capture, for both
// stream shapes. A child process, so that the ALSA configuration touches nothing else.
TEST(SoundCaptureOnPlainAlsa, EveryEdgeLandsOnTheModelInBothShapes) {
  EXPECT_EXIT(
      {
        const std::string dir = ::testing::TempDir() + "/ditdah-clock-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        std::ofstream(dir + "/asound.conf") << "pcm_type.clock { lib \"" DITDAH_CLOCK_PCM "\" }\n"
                                            << "pcm.!default { type clock record \"" << dir << "\" }\n";
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + dir + "/asound.conf").c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + dir + "/nobody-here").c_str(), 1);
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        const double origin =
            static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - steadySeconds();
        std::set<std::filesystem::path> seen;
        bool exact = true;
        for (const ToneUrgency urgency : {ToneUrgency::Prompt, ToneUrgency::Relaxed}) {
          const std::vector<double> model = [urgency] {
            AlsaSink sink;  // closed before the record is read
            if (!sink.waitUntilOpen(5)) std::exit(2);
            sink.setUrgency(urgency);
            Player player(sink);
            player.send(".-- -.-. ", 25, 2);
            player.send("-.-- ..-. ", 60, 3);
            player.finish();
            return player.edges;
          }();
          ClockRecord record;
          for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            if (entry.path().extension() == ".log" && seen.insert(entry.path()).second) {
              record = readClockRecord(entry.path());
            }
          }
          const std::vector<Edge> edges = measureEdges(record.samples, 0.5);
          if (edges.size() != model.size()) std::exit(3);
          const Fit fit = compare(edges, 0, model);
          // The device keeps the machine's clock: the delay is measured, not fitted.
          const double delay = record.startSeconds - origin + edges[0].at / kRate - model[0];
          std::printf(
              "capture on plain ALSA, %s: %zu edges, worst error %.3f samples, drift %.3f samples, each "
              "tone heard %.1f ms after its moment\n",
              urgency == ToneUrgency::Prompt ? "prompt" : "relaxed", edges.size(), fit.worst, fit.drift,
              delay * 1e3);
          exact = exact && fit.worst <= 1.0 && std::abs(fit.drift) <= 1.0;
        }
        std::fflush(stdout);
        std::exit(exact ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ALSA's file plug-in over its null device writes down exactly what the sink wrote, and the
// null device takes it as fast as it comes: nothing but the sink's own pacing keeps the
// timeline. A run from a file in both stream shapes, every tone and every rest against the
// model. A child process, so that the ALSA configuration touches nothing else.
TEST(SoundCaptureOnPlainAlsa, EveryToneAndRestAsTimedThroughTheFilePlugin) {
  EXPECT_EXIT(
      {
        const std::string dir = ::testing::TempDir() + "/ditdah-file-" + std::to_string(getpid());
        std::filesystem::create_directories(dir);
        const std::string raw = dir + "/written.raw";
        std::ofstream(dir + "/asound.conf")
            << "pcm.!default { type file slave.pcm \"null\" file \"" << raw << "\" format \"raw\" }\n";
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + dir + "/asound.conf").c_str(), 1);
        setenv("PULSE_SERVER", ("unix:" + dir + "/nobody-here").c_str(), 1);
        bool exact = true;
        for (const ToneUrgency urgency : {ToneUrgency::Relaxed, ToneUrgency::Prompt}) {
          std::vector<double> model;
          {
            AlsaSink sink;  // closed, and the file with it, before it is read
            if (!sink.waitUntilOpen(5)) std::exit(2);
            sink.setUrgency(urgency);
            Player player(sink);
            player.send("- .... .  --.- ..- .. -.-. -.-  -... .-. --- .-- -.  ..-. --- -..- ", 20, 1);
            player.finish();
            model = player.edges;
          }
          std::ifstream in(raw, std::ios::binary);
          std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
          std::vector<float> x(bytes.size() / sizeof(float));
          std::memcpy(x.data(), bytes.data(), x.size() * sizeof(float));
          const std::vector<Edge> edges = measureEdges(x, 0.5);
          if (edges.size() != model.size()) {
            std::printf("%zu edges written, %zu in the model\n", edges.size(), model.size());
            std::exit(3);
          }
          const SpanFit spans = compareSpans(edges, 0, model);
          const Fit fit = compare(edges, 0, model);
          std::printf("file plug-in, %s: %zu edges, tones within %.3f samples, rests %.3f, worst edge %.3f\n",
                      urgency == ToneUrgency::Prompt ? "prompt" : "relaxed", edges.size(), spans.tones,
                      spans.rests, fit.worst);
          exact = exact && spans.tones <= 1.0 && spans.rests <= 1.0 && fit.worst <= 1.0;
        }
        std::fflush(stdout);
        std::exit(exact ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// ALSA's null device takes every block at once and its descriptors are always ready: the
// sink must hold it to the clock, not spin. Over a second of sending, the process uses a small
// share of a core, and the blocks written are what a second of sound holds.
TEST(SoundOnPlainAlsa, ADeviceThatDoesNotBlockIsPacedByTheClock) {
  EXPECT_EXIT(
      {
        const std::string config = ::testing::TempDir() + "/ditdah-null-device.conf";
        std::ofstream(config) << "pcm.!default { type null }\n";
        setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + config).c_str(), 1);
        setenv("PULSE_SERVER", "unix:/nonexistent/ditdah-nobody-here", 1);
        const auto cpuSeconds = [] {
          rusage usage{};
          getrusage(RUSAGE_SELF, &usage);
          const auto seconds = [](const timeval& t) {
            return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
          };
          return seconds(usage.ru_utime) + seconds(usage.ru_stime);
        };
        AlsaSink sink;
        if (!sink.waitUntilOpen(5)) std::exit(2);
        Player(sink).send(".", 25, 1);  // opens the stream
        waitFor([&] { return sink.stats().running; }, 3);
        const SoundStats before = sink.stats();
        const double cpu = cpuSeconds();
        const double t = steadySeconds();
        Player player(sink);
        player.send("-.-. --.- ", 25, 1);
        const double wall = steadySeconds() - t;
        const double share = (cpuSeconds() - cpu) / wall;
        const SoundStats after = sink.stats();
        const double blocks = static_cast<double>(after.callbacks - before.callbacks);
        const double due = wall * after.sampleRate / static_cast<double>(after.framesPerBuffer);
        std::printf("null device: %.1f %% of a core over %.2f s; %.0f blocks written, %.0f due\n",
                    share * 100, wall, blocks, due);
        std::fflush(stdout);
        std::exit(after.running && share < 0.2 && blocks < 1.1 * due + 4 && blocks > 0.9 * due - 4 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Without any device: tones are taken at once, the program is told why after the end, and
// the device is looked for at the start of a run and then ever less often, not every second
// of it.
TEST(SoundWithoutDevice, RunsSilentlyTriesLessOftenAndSaysWhyAfterTheEnd) {
  // A child process, so that the empty ALSA configuration touches nothing else.
  EXPECT_EXIT(
      {
        const std::string config = ::testing::TempDir() + "/ditdah-no-devices.conf";
        // A default device on a card that does not exist.
        std::ofstream(config) << "pcm.!default { type hw card 99 }\nctl.!default { type hw card 99 }\n";
        setenv("ALSA_CONFIG_PATH", config.c_str(), 1);
        unsetenv("PULSE_SERVER");
        bool quick = false;
        std::string note;
        std::uint64_t inRun = 0;
        std::uint64_t nextRun = 0;
        {
          SoundOptions options;
          options.retrySeconds = 0.2;
          options.idleStopSeconds = 0.5;
          AlsaSink sink(options);
          sink.waitUntilOpen(5);
          const double before = steadySeconds();
          sink.play({700, before, before + 0.05});
          quick = steadySeconds() - before < 0.01;
          Player player(sink);
          player.send("-.-. --.- -.-. --.- ", 25, 1);  // 4 s: a try every 0.2 s would be 20
          waitFor([] { return false; }, 0.3);
          inRun = sink.stats().tries;
          waitFor([] { return false; }, 0.5);  // the next tone begins a run
          Player(sink).send(".", 25, 1);
          waitFor([&] { return sink.stats().tries > inRun; }, 0.1);
          nextRun = sink.stats().tries - inRun;
          note = sink.afterEndNote();
        }
        std::fprintf(stderr, "%s\n", note.c_str());
        std::printf("without a device: %llu tries in a run of 4 s, %llu at the next run's first tone\n",
                    static_cast<unsigned long long>(inRun), static_cast<unsigned long long>(nextRun));
        std::fflush(stdout);
        const bool tries = inRun >= 3 && inRun <= 8 && nextRun == 1;
        std::exit(quick && tries && note.rfind("ditdah1: ran without sound (", 0) == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "ran without sound");
}

}  // namespace
}  // namespace console
