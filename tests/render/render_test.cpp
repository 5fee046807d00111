// The render in-process: the sink renders the tone queue's timeline block by block exactly as
// if every tone had been known from the start, and each sound format reads back through
// libsndfile with the samples (or, lossy, the marks) of the WAV.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sndfile.h>
#include <stdlib.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <vector>

#include "console/synthesizer.h"
#include "practice/render/render_command.h"
#include "practice/render/render_platform.h"
#include "practice/render/render_sound_file.h"
#include "practice/render/sound_file_open.h"

namespace practice {
namespace {

namespace fs = std::filesystem;
constexpr int kRest = console::kRestFrequency;
constexpr double kRate = 48000;
constexpr double kLeadIn = 0.1;

struct Step {
  int frequency;
  double seconds;
};

// Segments back to back from time 0, as the tone queue hands them on.
std::vector<console::ToneSegment> timeline(const std::vector<Step>& steps) {
  std::vector<console::ToneSegment> segments;
  double t = 0;
  for (const Step& step : steps) {
    segments.push_back({step.frequency, t, t + step.seconds});
    t += step.seconds;
  }
  return segments;
}

std::vector<float> renderedBySink(const std::vector<console::ToneSegment>& segments) {
  std::vector<float> out;
  RenderSink sink(kRate, kLeadIn, [&out](const float* x, std::size_t n) { out.insert(out.end(), x, x + n); });
  for (const auto& segment : segments) sink.play(segment);
  sink.finish();
  return out;
}

// The same timeline with every tone handed to the synthesizer before the first sample.
std::vector<float> renderedKnowingAll(const std::vector<console::ToneSegment>& segments, std::size_t frames) {
  console::SynthesizerConfig config;
  config.sampleRate = kRate;
  console::Synthesizer synth(config);
  synth.setTimeOfNextSample(-kLeadIn);
  for (const auto& segment : segments) EXPECT_TRUE(synth.play(segment));
  std::vector<float> out(frames);
  synth.render(out.data(), frames);
  return out;
}

TEST(RenderSink, RendersEachTimelineAsIfEveryToneWereKnownAhead) {
  const double dot22 = 1.2 / 22;
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"A and a word space at 22/15 wpm",
       {{700, dot22},
        {kRest, dot22},
        {700, 3 * dot22},
        {kRest, dot22},
        {kRest, 0.4},
        {kRest, 0.56},
        {700, dot22}}},
      {"very fast code: ramps a third of a 1 ms mark, rests shorter than a ramp",
       {{700, 0.001}, {kRest, 0.001}, {700, 0.001}, {kRest, 0.0005}, {700, 0.003}, {kRest, 0.001}}},
      {"a long tone whose rise begins before the short rest and tone ahead of it",
       {{700, 0.001}, {kRest, 0.001}, {700, 0.1}, {kRest, 0.0002}, {900, 0.05}, {kRest, 0.01}}},
      {"touching tones of two pitches, then one that joins a tone of its own pitch",
       {{700, 0.05}, {900, 0.05}, {900, 0.02}, {kRest, 0.05}, {600, 0.2}}},
      {"a tone at the very start of the timeline and one at its end",
       {{700, 0.004}, {kRest, 0.3}, {700, 0.2}}},
  };
  for (const Case& c : cases) {
    const auto segments = timeline(c.steps);
    const std::vector<float> sink = renderedBySink(segments);
    const auto end = static_cast<std::size_t>(std::llround((segments.back().end + kLeadIn) * kRate));
    ASSERT_GE(sink.size(), end) << c.what;
    const std::vector<float> reference = renderedKnowingAll(segments, sink.size());
    double worst = 0;
    for (std::size_t n = 0; n < sink.size(); ++n) {
      worst = std::max(worst, std::fabs(double{sink[n]} - reference[n]));
    }
    EXPECT_LT(worst, 1e-5) << c.what;
    // The file ends with the timeline, or with the fall of a tone that ends it.
    const bool endsInTone = segments.back().frequency != kRest;
    EXPECT_LE(sink.size(), end + (endsInTone ? static_cast<std::size_t>(0.0025 * kRate) + 2 : 0)) << c.what;
  }
}

struct Sound {
  SF_INFO info{};
  std::vector<short> samples;
};

Sound readBack(const fs::path& path) {
  Sound sound;
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &sound.info);
  EXPECT_NE(file, nullptr) << path << ": " << sf_strerror(nullptr);
  if (file == nullptr) return sound;
  sound.samples.resize(static_cast<std::size_t>(sound.info.frames));
  sound.samples.resize(
      static_cast<std::size_t>(sf_readf_short(file, sound.samples.data(), sound.info.frames)));
  sf_close(file);
  return sound;
}

// Runs of sound: where the signal stays above a tenth of its peak, gaps under 3 ms bridged
// (the zero crossings of the sine, and a lossy codec's ripple).
std::vector<std::pair<std::size_t, std::size_t>> marks(const std::vector<short>& x) {
  std::vector<std::pair<std::size_t, std::size_t>> runs;
  const auto bridge = static_cast<std::size_t>(0.003 * kRate);
  for (std::size_t n = 0; n < x.size(); ++n) {
    if (std::abs(x[n]) < 1600) continue;
    if (!runs.empty() && n - runs.back().second <= bridge) {
      runs.back().second = n;
    } else {
      runs.emplace_back(n, n);
    }
  }
  return runs;
}

class RenderFormats : public testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/ditdah-render-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    std::ofstream(dir_ / "QSO.TXT") << "cq cq de paris test = 73 ?\r\n";
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path render(const std::string& name) {
    RenderOptions options;
    options.output = (dir_ / name).string();
    options.input = (dir_ / "QSO.TXT").string();
    EXPECT_EQ(runRender(options), 0) << name;
    return options.output;
  }

  fs::path dir_;
};

TEST_F(RenderFormats, EachFormatReadsBackWithTheMarksOfTheWav) {
  const Sound wav = readBack(render("QSO.WAV"));
  // A WAV under 4 GiB: RIFF with the extensible format chunk RF64 writes, as WAVEX reads it.
  EXPECT_EQ(wav.info.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16);
  EXPECT_EQ(wav.info.channels, 1);
  EXPECT_EQ(wav.info.samplerate, 48000);
  const auto wavMarks = marks(wav.samples);
  ASSERT_EQ(wavMarks.size(), 61u);  // the dots and dashes of the text

  struct Case {
    const char* name;
    int format;
    bool lossless;
  };
  const Case cases[] = {
      {"QSO.flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16, true},
      {"QSO.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, false},
      {"QSO.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, false},
  };
  for (const Case& c : cases) {
    const Sound sound = readBack(render(c.name));
    EXPECT_EQ(sound.info.format, c.format) << c.name;
    EXPECT_EQ(sound.info.channels, 1) << c.name;
    EXPECT_EQ(sound.info.samplerate, 48000) << c.name;
    if (c.lossless) {
      EXPECT_EQ(sound.samples, wav.samples) << c.name;
      continue;
    }
    // A lossy codec may pad the ends and delay the whole by its frame, never more.
    const auto at = [](std::size_t n) { return static_cast<double>(n); };
    EXPECT_NEAR(at(sound.samples.size()), at(wav.samples.size()), 0.05 * kRate) << c.name;
    const auto heard = marks(sound.samples);
    ASSERT_EQ(heard.size(), wavMarks.size()) << c.name;
    const double delay = at(heard[0].first) - at(wavMarks[0].first);
    for (std::size_t i = 0; i < heard.size(); ++i) {
      const double length = at(heard[i].second - heard[i].first);
      const double expected = at(wavMarks[i].second - wavMarks[i].first);
      EXPECT_NEAR(length, expected, 0.002 * kRate) << c.name << " mark " << i;
      EXPECT_NEAR(at(heard[i].first) - at(wavMarks[i].first), delay, 0.002 * kRate)
          << c.name << " mark " << i;
    }
  }
  // Nothing but the finished files is left in the folder.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"QSO.TXT", "QSO.WAV", "QSO.flac", "QSO.mp3", "QSO.ogg"}));
}

// Every entry of a folder, hidden ones included, sorted.
std::vector<std::string> entriesOf(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The loudest 5 ms of the rests of `sound`, in dB under the RMS of the tones: the rests are
// where `reference` (the WAV of the same text) is silent, 3 ms away from any tone.
double restsUnderTone(const std::vector<short>& reference, const std::vector<short>& sound) {
  const std::size_t margin = static_cast<std::size_t>(0.003 * kRate);
  const std::size_t window = static_cast<std::size_t>(0.005 * kRate);
  std::vector<bool> rest(reference.size(), false);
  std::size_t sinceTone = margin + 1;
  for (std::size_t n = 0; n < reference.size(); ++n) {
    sinceTone = reference[n] != 0 ? 0 : sinceTone + 1;
    rest[n] = sinceTone > margin;
  }
  sinceTone = margin + 1;
  for (std::size_t n = reference.size(); n-- > 0;) {
    sinceTone = reference[n] != 0 ? 0 : sinceTone + 1;
    if (sinceTone <= margin) rest[n] = false;
  }
  double toneSquares = 0;
  std::size_t toneSamples = 0;
  for (const short x : reference) {
    if (x == 0) continue;
    toneSquares += static_cast<double>(x) * x;
    ++toneSamples;
  }
  double loudest = 1e-3;
  for (std::size_t n = 0; n + window <= std::min(reference.size(), sound.size()); n += window) {
    double squares = 0;
    bool allRest = true;
    for (std::size_t k = n; k < n + window && allRest; ++k) {
      allRest = rest[k];
      squares += static_cast<double>(sound[k]) * sound[k];
    }
    if (allRest) loudest = std::max(loudest, std::sqrt(squares / static_cast<double>(window)));
  }
  return 20 * std::log10(std::sqrt(toneSquares / static_cast<double>(toneSamples)) / loudest);
}

// Fast code at a high pitch is where Vorbis smears a tone into the rest after it: the encoder's
// quality keeps those echoes far below hearing (the library's default leaves them 23 dB under).
TEST_F(RenderFormats, OggVorbisKeepsTheRestsClean) {
  std::ofstream(dir_ / "FAST.CFG", std::ios::binary)
      << "\"DITDAH1\",\"2.3\"\r\n0,35,\"DITDAH1.TXT\"\r\n35,10,\"EISH5-\"\r\n\"YES\",\"NO\",\"NO\"\r\n"
         "\"NO\",\"NO\",\"NO\"\r\n\"NO\",\"ABCDEFGHIJKLMNOPQRSTUVWXYZ\"\r\n\"NO\",\"1234567890\"\r\n"
         "\"NO\",\"\"\r\n\"QSO-1.TXT\",\"NO\",0,0\r\n\"NO\",4,\"RANDOM\",\"YES\"\r\n1500,\"NO\",\"ALL\"\r\n";
  std::ofstream(dir_ / "QSO.TXT")
      << "cq cq de dl1abc k = r r tnx fer call ur rst 599 name hans qth berlin ? 73\n";
  auto renderFast = [this](const std::string& name) {
    RenderOptions options;
    options.output = (dir_ / name).string();
    options.input = (dir_ / "QSO.TXT").string();
    options.setupFile = (dir_ / "FAST.CFG").string();
    EXPECT_EQ(runRender(options), 0) << name;
    return readBack(options.output);
  };
  const Sound wav = renderFast("FAST.WAV");
  const Sound ogg = renderFast("FAST.OGG");
  ASSERT_EQ(marks(ogg.samples).size(), marks(wav.samples).size());  // no delay to undo
  EXPECT_GT(restsUnderTone(wav.samples, ogg.samples), 60.0);
}

// A file of which only the first bytes are kept, the rest counted: the header of a WAV past
// 4 GiB is written for real while its samples pass through without memory or disk.
struct SparseFile {
  std::vector<unsigned char> head = std::vector<unsigned char>(4096);
  sf_count_t position = 0;
  sf_count_t length = 0;

  std::uint32_t u32(std::size_t at) const {
    std::uint32_t value = 0;
    for (std::size_t i = 4; i-- > 0;) value = value << 8 | head[at + i];
    return value;
  }
  std::uint64_t u64(std::size_t at) const { return u32(at) | std::uint64_t{u32(at + 4)} << 32; }
  std::string tag(std::size_t at) const {
    return {head.begin() + static_cast<long>(at), head.begin() + static_cast<long>(at) + 4};
  }
};

SF_VIRTUAL_IO sparseIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) { return static_cast<SparseFile*>(user)->length; };
  io.seek = [](sf_count_t offset, int whence, void* user) {
    auto* file = static_cast<SparseFile*>(user);
    const sf_count_t base = whence == SEEK_CUR ? file->position : whence == SEEK_END ? file->length : 0;
    file->position = base + offset;
    return file->position;
  };
  io.read = [](void* into, sf_count_t count, void* user) {
    auto* file = static_cast<SparseFile*>(user);
    const sf_count_t got = std::max<sf_count_t>(0, std::min(count, file->length - file->position));
    auto* bytes = static_cast<unsigned char*>(into);
    for (sf_count_t i = 0; i < got; ++i) {
      const auto at = static_cast<std::size_t>(file->position + i);
      bytes[i] = at < file->head.size() ? file->head[at] : 0;
    }
    file->position += got;
    return got;
  };
  io.write = [](const void* from, sf_count_t count, void* user) {
    auto* file = static_cast<SparseFile*>(user);
    const auto* bytes = static_cast<const unsigned char*>(from);
    for (sf_count_t i = 0; i < count && file->position + i < static_cast<sf_count_t>(file->head.size());
         ++i) {
      file->head[static_cast<std::size_t>(file->position + i)] = bytes[i];
    }
    file->position += count;
    file->length = std::max(file->length, file->position);
    return count;
  };
  io.tell = [](void* user) { return static_cast<SparseFile*>(user)->position; };
  return io;
}

// `frames` of silence as a render's WAV on the sparse file.
SparseFile sparseWav(sf_count_t frames) {
  SparseFile file;
  SF_VIRTUAL_IO io = sparseIo();
  SNDFILE* sound = openSoundFile(io, &file, SoundFormat::Wav, 8000);
  EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
  if (sound == nullptr) return file;
  const std::vector<short> silence(std::size_t{1} << 20);
  for (sf_count_t left = frames; left > 0;) {
    const sf_count_t block = std::min<sf_count_t>(left, static_cast<sf_count_t>(silence.size()));
    EXPECT_EQ(sf_writef_short(sound, silence.data(), block), block);
    left -= block;
  }
  EXPECT_EQ(sf_close(sound), 0);
  return file;
}

// What libsndfile reads back from the sparse file: its format and frames.
SF_INFO readSparse(SparseFile& file) {
  SF_INFO info{};
  file.position = 0;
  SF_VIRTUAL_IO io = sparseIo();
  SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
  EXPECT_NE(sound, nullptr) << sf_strerror(nullptr);
  if (sound != nullptr) sf_close(sound);
  return info;
}

// A render's WAV keeps the plain RIFF form while its sizes fit 32 bits, and is RF64 from the
// first file whose length does not: one frame more, at 4 GiB.
TEST(RenderWav, IsRf64FromTheFirstFileTooLongForThirtyTwoBitSizes) {
  const SparseFile small = sparseWav(100);
  ASSERT_EQ(small.tag(0), "RIFF");
  const sf_count_t header = small.length - 200;
  constexpr sf_count_t kFourGiB = sf_count_t{1} << 32;
  const sf_count_t fits = (kFourGiB - 2 - header) / 2;

  SparseFile plain = sparseWav(fits);
  EXPECT_EQ(plain.length, kFourGiB - 2);
  EXPECT_EQ(plain.tag(0), "RIFF");
  EXPECT_EQ(plain.u32(4), static_cast<std::uint32_t>(plain.length - 8));
  const SF_INFO plainInfo = readSparse(plain);
  EXPECT_EQ(plainInfo.frames, fits);
  EXPECT_EQ(plainInfo.format, SF_FORMAT_WAVEX | SF_FORMAT_PCM_16);

  SparseFile large = sparseWav(fits + 1);
  EXPECT_EQ(large.length, kFourGiB);
  EXPECT_EQ(large.tag(0), "RF64");
  EXPECT_EQ(large.u32(4), 0xFFFFFFFFu);  // the sizes are in the ds64 chunk
  ASSERT_EQ(large.tag(12), "ds64");
  EXPECT_EQ(large.u64(20), static_cast<std::uint64_t>(large.length - 8));
  EXPECT_EQ(large.u64(28), static_cast<std::uint64_t>(2 * (fits + 1)));
  const SF_INFO largeInfo = readSparse(large);
  EXPECT_EQ(largeInfo.frames, fits + 1);
  EXPECT_EQ(largeInfo.format, SF_FORMAT_RF64 | SF_FORMAT_PCM_16);
}

// On a disk that fills up, every format fails with "Disk full" and keeps the old file, and
// nothing is left beside it. A small tmpfs of the test's own where mounts are allowed, else a
// file size limit, which fails the writes the same way.
TEST_F(RenderFormats, AFullDiskFailsEveryFormatAndKeepsTheOldFile) {
  std::string text;
  for (int i = 0; i < 400; ++i) text += "cq cq de paris test = 73 ? ";
  const fs::path full = dir_ / "full";
  fs::create_directory(full);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const bool mounted = ::unshare(CLONE_NEWNS) == 0 &&
                         ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                         ::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k") == 0;
    std::ofstream(full / "LONG.TXT") << text;
    if (!mounted) {
      const rlim_t size = rlim_t{256} * 1024;
      const rlimit small{size, size};
      std::signal(SIGXFSZ, SIG_IGN);
      if (::setrlimit(RLIMIT_FSIZE, &small) != 0) ::_exit(2);
    }
    const int log = ::open((dir_ / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(log, STDERR_FILENO);
    int failures = 0;
    for (const char* name : {"old.wav", "old.flac", "old.ogg", "old.mp3"}) {
      std::ofstream(full / name) << "the old sound";
      RenderOptions options;
      options.output = (full / name).string();
      options.input = (full / "LONG.TXT").string();
      if (runRender(options) != 1) ++failures;
      std::ifstream in(full / name);
      if (std::string(std::istreambuf_iterator<char>(in), {}) != "the old sound") ++failures;
    }
    const auto names = entriesOf(full);
    const std::vector<std::string> expected{"LONG.TXT", "old.flac", "old.mp3", "old.ogg", "old.wav"};
    if (names != expected) ++failures;
    ::_exit(failures == 0 ? (mounted ? 0 : 10) : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  std::ifstream in(dir_ / "stderr.txt");
  const std::string said(std::istreambuf_iterator<char>(in), {});
  EXPECT_TRUE(WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 10) << WEXITSTATUS(status) << "\n" << said;
  std::string expected;
  for (const char* name : {"old.wav", "old.flac", "old.ogg", "old.mp3"}) {
    expected += "ditdah1: " + (full / name).string() + ": Disk full\n";
  }
  EXPECT_EQ(said, expected);
  if (WEXITSTATUS(status) == 10) {
    std::printf("no mounts here: a file size limit stood in for the full disk\n");
  }
}

// A text that opens but cannot be read (a folder) fails the render without keeping its
// descriptor: a process rendering many texts would run out of them.
TEST_F(RenderFormats, AnInputThatFailsAfterOpeningLeavesNoDescriptorOpen) {
  const auto openDescriptors = [] {
    const fs::directory_iterator entries("/proc/self/fd");
    return std::distance(fs::begin(entries), fs::end(entries));
  };
  fs::create_directory(dir_ / "TEXTS");
  RenderOptions options;
  options.output = (dir_ / "out.wav").string();
  options.input = (dir_ / "TEXTS").string();
  const auto before = openDescriptors();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(runRender(options), 1);
  EXPECT_EQ(openDescriptors(), before);
  EXPECT_FALSE(fs::exists(options.output));
}

// Band conditions: the same seed repeats a render sample for sample, another seed does not,
// and the clean render underneath is the same text at the same moments.
TEST_F(RenderFormats, BandConditionsRepeatWithTheirSeed) {
  const auto renderWith = [&](const std::string& name, std::optional<std::uint64_t> seed) {
    RenderOptions options;
    options.output = (dir_ / name).string();
    options.input = (dir_ / "QSO.TXT").string();
    options.band.conditions.noiseSnrDb = 6;
    options.band.conditions.fading = console::kModeratePath;
    options.band.conditions.interference = console::Interference{-6, 300};
    options.band.seed = seed;
    EXPECT_EQ(runRender(options), 0) << name;
    return readBack(options.output);
  };
  const Sound first = renderWith("A.WAV", 5);
  const Sound again = renderWith("B.WAV", 5);
  const Sound other = renderWith("C.WAV", 6);
  const Sound clean = readBack(render("CLEAN.WAV"));
  EXPECT_EQ(first.samples, again.samples);
  EXPECT_NE(first.samples, other.samples);
  // Noise from the first sample to half a second past the clean render's end, then the
  // second station's last character and the receiver's 20 ms fade.
  EXPECT_GE(first.samples.size(), clean.samples.size() + 24000 + 960);
  EXPECT_LE(first.samples.size(), clean.samples.size() + 24000 + 72000 + 960 + 64);
  // It comes in over 20 ms from the first sample and goes out over 20 ms at the end: the
  // first and last 2 ms are far quieter than the noise before the first tone (at 100 ms).
  const auto power = [&](std::size_t from, std::size_t to) {
    double sum = 0;
    for (std::size_t i = from; i < to; ++i) sum += static_cast<double>(first.samples[i]) * first.samples[i];
    return sum / static_cast<double>(to - from);
  };
  const std::size_t n = first.samples.size();
  const double band = power(960, 3840);
  EXPECT_GT(band, 1e4);
  EXPECT_LT(power(0, 96), band / 20);
  EXPECT_LT(power(n - 96, n), band / 20);
  EXPECT_GT(power(n - 2880, n - 1920), band / 2);
}

}  // namespace
}  // namespace practice
