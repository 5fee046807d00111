#include "practice/render/render_sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "console/device_error.h"

namespace fs = std::filesystem;

namespace practice {

namespace {

struct FormatInfo {
  SoundFormat format;
  const char* extension;
  const char* name;
  int sndfileFormat;
};

constexpr FormatInfo kFormats[] = {
    {SoundFormat::Wav, ".wav", "WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
    {SoundFormat::Flac, ".flac", "FLAC", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    {SoundFormat::Ogg, ".ogg", "Ogg Vorbis", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
    {SoundFormat::Mp3, ".mp3", "MP3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III},
};

const FormatInfo& infoOf(SoundFormat format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return info;
  }
  return kFormats[0];
}

std::string lowerAscii(std::string text) {
  for (char& ch : text) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return text;
}

SF_INFO monoInfo(SoundFormat format, int rate) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = infoOf(format).sndfileFormat;
  return info;
}

bool libraryKnowsMajorFormat(int major) {
  int count = 0;
  sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof count);
  for (int i = 0; i < count; ++i) {
    SF_FORMAT_INFO info{};
    info.format = i;
    if (sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof info) == 0 && info.format == major) {
      return true;
    }
  }
  return false;
}

// Layer III carries 8 to 48 kHz, in the nine rates of its three versions.
bool mp3CarriesRate(int rate) {
  for (const int carried : {8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000}) {
    if (rate == carried) return true;
  }
  return false;
}

// A whole block at a time, the count known and no branch, so that the compiler can use vector
// instructions. The synthesizer's samples never leave -1 to 1; the clamp only keeps a full-scale
// sample from wrapping.
template <std::size_t count>
void toShorts(const float* __restrict in, short* __restrict out) {
  for (std::size_t i = 0; i < count; ++i) {
    const float x = in[i] * 32767.0f;
    const int nearest = static_cast<int>(x + __builtin_copysignf(0.5f, x));
    out[i] = static_cast<short>(std::clamp(nearest, -32767, 32767));
  }
}

}  // namespace

std::optional<SoundFormat> soundFormatFor(const std::string& name) {
  const std::string extension = lowerAscii(fs::path(name).extension().string());
  for (const FormatInfo& info : kFormats) {
    if (extension == info.extension) return info.format;
  }
  return std::nullopt;
}

std::string soundFormatProblem(SoundFormat format, int rate) {
  const FormatInfo& info = infoOf(format);
  const SF_INFO wanted = monoInfo(format, rate);
  if (!libraryKnowsMajorFormat(info.sndfileFormat & SF_FORMAT_TYPEMASK) || sf_format_check(&wanted) == 0) {
    return std::string("the installed libsndfile cannot write ") + info.name + " files";
  }
  if (format == SoundFormat::Mp3 && !mp3CarriesRate(rate)) {
    return "MP3 cannot carry " + std::to_string(rate) +
           " Hz: use one of 8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100 or 48000";
  }
  return {};
}

SoundFileWriter::SoundFileWriter(const std::string& target, SoundFormat format, int rate)
    : shownName_(target) {
  // Through a symlink to the file it names, so the link survives.
  std::error_code ec;
  const fs::path resolved = fs::canonical(target, ec);
  const fs::path path = ec ? fs::path(target) : resolved;
  struct stat old {};
  const bool existed = ::stat(path.c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) fail(console::errnoMessage(EISDIR));
  // Renaming over a device or FIFO would replace the node itself.
  if (existed && !S_ISREG(old.st_mode)) fail(console::kBadFileName);
  // The rename would replace a file its owner made read-only, as saving a setup never does.
  if (existed && ::access(path.c_str(), W_OK) != 0) fail(console::errnoMessage(errno));

  const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
  const std::string pattern = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  {
    // A stop signal between making the file and arming its removal would leave it behind:
    // the stop signals wait until both are done.
    const HeldStopSignals held;
    fd_ = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd_ >= 0) {
      tempPath_ = name.data();
      removeOnSignal_.emplace(tempPath_);
    }
  }
  if (fd_ < 0) {
    const int error = errno;
    fail(error == ENOENT && !fs::is_directory(folder) ? "Path not found" : console::errnoMessage(error));
  }
  mode_t mode = old.st_mode & 07777;
  if (!existed) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd_, mode);
  target_ = path.string();

  SF_INFO info = monoInfo(format, rate);
  file_ = sf_open_fd(fd_, SFM_WRITE, &info, SF_FALSE);
  if (file_ == nullptr) {
    const std::string message = sf_strerror(nullptr);
    discard();  // no destructor runs for a constructor that throws
    fail(message);
  }
  if (format == SoundFormat::Flac) {
    // FLAC's fastest level, which is also its smallest for pure tones and exact silence.
    double level = 0;
    sf_command(file_, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  }
  pcm16_ = format == SoundFormat::Wav || format == SoundFormat::Flac;
}

SoundFileWriter::~SoundFileWriter() { discard(); }

void SoundFileWriter::discard() {
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!tempPath_.empty()) ::unlink(tempPath_.c_str());
  tempPath_.clear();
  removeOnSignal_.reset();
}

void SoundFileWriter::fail(const std::string& message) const {
  throw console::DeviceError(message, shownName_);
}

void SoundFileWriter::write(const float* samples, std::size_t frames) {
  while (pcm16_ && frames > kShortBlock) {
    write(samples, kShortBlock);
    samples += kShortBlock;
    frames -= kShortBlock;
  }
  errno = 0;
  const auto wanted = static_cast<sf_count_t>(frames);
  sf_count_t written = 0;
  if (pcm16_) {
    // Our own rounding to 16 bits is several times cheaper than the library's clipping path.
    if (frames == kShortBlock) {
      toShorts<kShortBlock>(samples, shorts_.data());
    } else {
      for (std::size_t i = 0; i < frames; ++i) toShorts<1>(samples + i, shorts_.data() + i);
    }
    written = sf_writef_short(file_, shorts_.data(), wanted);
  } else {
    written = sf_writef_float(file_, samples, wanted);
  }
  if (written != wanted) {
    const int error = errno;
    const std::string message = error != 0 ? console::errnoMessage(error) : sf_strerror(file_);
    discard();
    fail(message);
  }
}

void SoundFileWriter::commit() {
  errno = 0;
  const int closed = sf_close(file_);  // the encoder's last blocks and the header
  file_ = nullptr;
  const int closeError = errno;
  if (closed != 0) {
    const std::string message = closeError != 0 ? console::errnoMessage(closeError) : sf_error_number(closed);
    discard();
    fail(message);
  }
  // On disk before it takes the name, so a crash cannot leave an empty file under it.
  int error = ::fsync(fd_) == 0 ? 0 : errno;
  if (::close(fd_) != 0 && error == 0) error = errno;
  fd_ = -1;
  if (error != 0) {
    discard();
    fail(console::errnoMessage(error));
  }
  if (::rename(tempPath_.c_str(), target_.c_str()) != 0) {
    error = errno;
    discard();
    fail(console::errnoMessage(error));
  }
  tempPath_.clear();
  removeOnSignal_.reset();
}

}  // namespace practice
