// UTF-8 sequences found by their byte ranges (no overlong forms, no surrogates, nothing above
// U+10FFFF), their look-alikes from glibc's transliteration in the C.UTF-8 locale. That locale
// comes with libc-bin on every Debian system and is opened by name, so the result never
// depends on the user's LANG or LC_* settings.
#include "practice/text_decoder.h"

#include <iconv.h>
#include <locale.h>
#include <wctype.h>

#include <algorithm>
#include <array>

namespace practice {

namespace {

// The length of the sequence `lead` begins, or 0 for a byte that begins none.
size_t sequenceLengthOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// Whether `byte` may follow `sequence` (which holds at least its lead byte).
bool continues(const std::string& sequence, unsigned char byte) {
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (sequence.size() == 1) {
    switch (static_cast<unsigned char>(sequence[0])) {
      case 0xE0:
        low = 0xA0;
        break;  // shorter forms are overlong
      case 0xED:
        high = 0x9F;
        break;  // surrogates
      case 0xF0:
        low = 0x90;
        break;
      case 0xF4:
        high = 0x8F;
        break;  // above U+10FFFF
      default:
        break;
    }
  }
  return byte >= low && byte <= high;
}

char32_t codePointOf(const std::string& sequence) {
  const auto lead = static_cast<unsigned char>(sequence[0]);
  char32_t code = lead & (0x7Fu >> sequence.size());
  for (size_t i = 1; i < sequence.size(); ++i) {
    code = (code << 6) | (static_cast<unsigned char>(sequence[i]) & 0x3Fu);
  }
  return code;
}

}  // namespace

class TextDecoder::Transliterator {
 public:
  Transliterator()
      : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)),
        // Without C.UTF-8 the built-in C locale still knows the quotes, dashes and ligatures.
        fallback_(locale_ == nullptr ? newlocale(LC_CTYPE_MASK, "C", nullptr) : nullptr),
        converter_(iconv_open("ASCII//TRANSLIT", "UTF-8")) {}
  ~Transliterator() {
    if (converter_ != kNoConverter) iconv_close(converter_);
    if (locale_ != nullptr) freelocale(locale_);
    if (fallback_ != nullptr) freelocale(fallback_);
  }
  Transliterator(const Transliterator&) = delete;
  Transliterator& operator=(const Transliterator&) = delete;

  // The look-alike of one complete sequence. glibc writes "?" for a character it has no
  // look-alike for, spells some signs out as words ("EUR", "(C)") and lengthens others ("--"
  // for the em dash, "..." for the ellipsis). A letter keeps its whole spelling (ß as "ss",
  // Æ as "AE"); any other sign is kept only as a single sign, a lengthened one given once.
  std::string lookAlike(const std::string& sequence) {
    // The quotation marks, U+2018 to U+201F, are skipped as the plain quotes are: glibc makes
    // the low ones („ and ‚) commas, which have a code and would be sent.
    const char32_t code = codePointOf(sequence);
    if (code >= 0x2018 && code <= 0x201F) return "";
    const locale_t locale = locale_ != nullptr ? locale_ : fallback_;
    if (converter_ == kNoConverter || locale == nullptr) return "";
    std::string spelling = convert(sequence, locale);
    if (spelling.empty() || spelling == "?") return "";
    if (iswalpha_l(static_cast<wint_t>(code), locale) != 0) return spelling;
    const bool oneSign =
        std::all_of(spelling.begin(), spelling.end(), [&](char c) { return c == spelling[0]; });
    return oneSign ? spelling.substr(0, 1) : "";
  }

 private:
  std::string convert(const std::string& sequence, locale_t locale) {
    std::string input = sequence;
    std::array<char, 32> output{};
    char* in = input.data();
    size_t inLeft = input.size();
    char* out = output.data();
    size_t outLeft = output.size();
    iconv(converter_, nullptr, nullptr, nullptr, nullptr);
    // Transliteration reads the calling thread's locale; set it for this call only.
    const locale_t previous = uselocale(locale);
    const size_t result = iconv(converter_, &in, &inLeft, &out, &outLeft);
    uselocale(previous);
    if (result == static_cast<size_t>(-1)) return "";
    return std::string(output.data(), static_cast<size_t>(out - output.data()));
  }

  // iconv_open's documented failure value.
  static inline const iconv_t kNoConverter =
      reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr)
  locale_t locale_;
  locale_t fallback_;
  iconv_t converter_;
};

TextDecoder::TextDecoder() = default;
TextDecoder::~TextDecoder() = default;
TextDecoder::TextDecoder(TextDecoder&&) noexcept = default;
TextDecoder& TextDecoder::operator=(TextDecoder&&) noexcept = default;

void TextDecoder::push(unsigned char byte, std::string& out) {
  if (!pending_.empty()) {
    if (continues(pending_, byte)) {
      pending_ += static_cast<char>(byte);
      if (pending_.size() < sequenceLength_) return;
      if (!transliterator_) transliterator_ = std::make_unique<Transliterator>();
      out += transliterator_->lookAlike(pending_);
      pending_.clear();
      return;
    }
    finish(out);  // a broken sequence: its bytes are single bytes, and `byte` starts afresh
  }
  sequenceLength_ = sequenceLengthOf(byte);
  if (sequenceLength_ == 0) {
    out += static_cast<char>(byte);
  } else {
    pending_ = static_cast<char>(byte);
  }
}

void TextDecoder::finish(std::string& out) {
  out += pending_;
  pending_.clear();
}

}  // namespace practice
