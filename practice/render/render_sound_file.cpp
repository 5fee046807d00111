#include "practice/render/render_sound_file.h"

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "console/device_error.h"
#include "console/file_paths.h"
#include "practice/render/sound_file_open.h"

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
    // RF64 that libsndfile writes as a plain WAV when it ends under 4 GiB.
    {SoundFormat::Wav, ".wav", "WAV", SF_FORMAT_RF64 | SF_FORMAT_PCM_16},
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

// Vorbis at this quality keeps the rests between the tones clean. Measured at 48 kHz, 35 wpm
// and 1500 Hz, the loudest 5 ms of the rests stands 23 dB under the tone at the library's
// default (0.4), 40 dB at 0.8 and 91 dB at 0.9, for twice the default's size.
constexpr double kVorbisQuality = 0.9;

// libsndfile's file access, on the checked output: a failed write is kept by CheckedOutput
// whatever the encoder makes of the short count.
SF_VIRTUAL_IO virtualIo() {
  SF_VIRTUAL_IO io{};
  io.get_filelen = [](void* user) -> sf_count_t {
    return static_cast<sf_count_t>(static_cast<CheckedOutput*>(user)->length());
  };
  io.seek = [](sf_count_t offset, int whence, void* user) -> sf_count_t {
    auto* out = static_cast<CheckedOutput*>(user);
    const sf_count_t base = whence == SEEK_CUR   ? static_cast<sf_count_t>(out->position())
                            : whence == SEEK_END ? static_cast<sf_count_t>(out->length())
                                                 : 0;
    if (base + offset < 0) return -1;
    out->seek(static_cast<std::uint64_t>(base + offset));
    return base + offset;
  };
  io.read = [](void* into, sf_count_t count, void* user) -> sf_count_t {
    const std::int64_t got = static_cast<CheckedOutput*>(user)->read(into, static_cast<std::size_t>(count));
    return got < 0 ? 0 : got;
  };
  io.write = [](const void* from, sf_count_t count, void* user) -> sf_count_t {
    return static_cast<CheckedOutput*>(user)->write(from, static_cast<std::size_t>(count)) ? count : 0;
  };
  io.tell = [](void* user) -> sf_count_t {
    return static_cast<sf_count_t>(static_cast<CheckedOutput*>(user)->position());
  };
  return io;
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

SNDFILE* openSoundFile(SF_VIRTUAL_IO& io, void* user, SoundFormat format, int rate) {
  SF_INFO info = monoInfo(format, rate);
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, user);
  if (file == nullptr) return nullptr;
  if (format == SoundFormat::Wav) {
    // Decided when the file is closed, from its length: a WAV whose sizes fit 32 bits, else RF64.
    sf_command(file, SFC_RF64_AUTO_DOWNGRADE, nullptr, SF_TRUE);
  }
  if (format == SoundFormat::Flac) {
    // FLAC's fastest level, which is also its smallest for pure tones and exact silence.
    double level = 0;
    sf_command(file, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
  }
  if (format == SoundFormat::Ogg) {
    double quality = kVorbisQuality;
    sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  }
  return file;
}

SoundFileWriter::SoundFileWriter(const std::string& target, SoundFormat format, int rate)
    : shownName_(target) {
  // Through a symlink to the file it names, so the link survives; a dangling one names the
  // file to make, as a save makes it.
  int linkError = 0;
  const fs::path path = console::followLinks(target, linkError);
  if (linkError != 0) fail(console::errnoMessage(linkError));
  struct stat old = {};
  replacing_ = ::stat(path.c_str(), &old) == 0;
  if (replacing_ && S_ISDIR(old.st_mode)) fail(console::errnoMessage(EISDIR));
  // Renaming over a device or FIFO would replace the node itself.
  if (replacing_ && !S_ISREG(old.st_mode)) fail(console::kBadFileName);
  // The rename would replace a file its owner made read-only, as saving a setup never does.
  if (replacing_ && ::access(path.c_str(), W_OK) != 0) fail(console::errnoMessage(errno));
  target_ = path.string();

  mode_t mode = old.st_mode & 07777;
  if (!replacing_) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  openWorkFile(path.has_parent_path() ? path.parent_path().string() : ".", mode);
  ::fchmod(work_.fd(), mode);
  out_.emplace(work_.fd());

  pcm16_ = format == SoundFormat::Wav || format == SoundFormat::Flac;
  SF_VIRTUAL_IO io = virtualIo();
  file_ = openSoundFile(io, &*out_, format, rate);
  if (file_ == nullptr) failWriting(sf_strerror(nullptr));
}

void SoundFileWriter::openWorkFile(const std::string& folder, mode_t mode) {
  int error = 0;
  {
    // A stop signal between making a named work file and arming its removal would leave it
    // behind: the stop signals wait until both are done.
    const HeldStopSignals held;
    error = work_.open(target_, mode);
    if (error == 0 && !work_.hiddenPath().empty()) removeOnSignal_.emplace(work_.hiddenPath().string());
  }
  if (error != 0) {
    fail(error == ENOENT && !fs::is_directory(folder) ? "Path not found" : console::errnoMessage(error));
  }
}

SoundFileWriter::~SoundFileWriter() { discard(); }

void SoundFileWriter::discard() {
  if (file_ != nullptr) sf_close(file_);
  file_ = nullptr;
  out_.reset();
  work_.close();
  removeOnSignal_.reset();
}

void SoundFileWriter::fail(const std::string& message) const {
  throw console::DeviceError(message, shownName_);
}

// The disk's own failure, when a write met one, says more than the library's message.
void SoundFileWriter::failWriting(const std::string& libraryMessage) {
  const int error = out_ ? out_->error() : 0;
  const std::string message = error != 0 ? console::errnoMessage(error) : libraryMessage;
  discard();  // no destructor runs for a constructor that throws
  fail(message);
}

void SoundFileWriter::write(const float* samples, std::size_t frames) {
  while (pcm16_ && frames > kShortBlock) {
    write(samples, kShortBlock);
    samples += kShortBlock;
    frames -= kShortBlock;
  }
  const auto wanted = static_cast<sf_count_t>(frames);
  if (pcm16_) {
    // Our own rounding to 16 bits is several times cheaper than the library's clipping path.
    if (frames == kShortBlock) {
      toShorts<kShortBlock>(samples, shorts_.data());
    } else {
      for (std::size_t i = 0; i < frames; ++i) toShorts<1>(samples + i, shorts_.data() + i);
    }
  }
  const sf_count_t written =
      pcm16_ ? sf_writef_short(file_, shorts_.data(), wanted) : sf_writef_float(file_, samples, wanted);
  if (written != wanted || out_->error() != 0) failWriting(sf_strerror(file_));
}

void SoundFileWriter::commit() {
  const int closed = sf_close(file_);  // the encoder's last blocks and the header
  file_ = nullptr;
  if (closed != 0) failWriting(sf_error_number(closed));
  if (!out_->flush()) failWriting({});
  // On disk before it takes the name, so a crash cannot leave an empty file under it.
  if (::fsync(work_.fd()) != 0) {
    const int error = errno;
    discard();
    fail(console::errnoMessage(error));
  }
  int error = work_.putInPlace(target_, replacing_);
  if (error == 0) error = work_.close();
  if (error != 0) {
    discard();
    fail(console::errnoMessage(error));
  }
  removeOnSignal_.reset();
}

}  // namespace practice
