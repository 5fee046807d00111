#pragma once
// The characters of a text input file, which may be UTF-8 or 8-bit: a valid UTF-8 sequence of
// two to four bytes is one character, given as its plain ASCII look-alike (or nothing where it
// has none); any other byte is passed on as it is, for FINDCODE's 7-bit fold.

#include <memory>
#include <string>

namespace practice {

class TextDecoder {
 public:
  TextDecoder();
  ~TextDecoder();
  TextDecoder(TextDecoder&&) noexcept;
  TextDecoder& operator=(TextDecoder&&) noexcept;

  // Takes the next byte of a text input file; appends to `out` the characters it completes
  // (zero, one or more; each then goes through FINDCODE as a file byte does).
  void push(unsigned char byte, std::string& out);
  // End of the file: appends what an unfinished sequence still holds (its bytes, folded as
  // single bytes are).
  void finish(std::string& out);

 private:
  class Transliterator;
  std::string pending_;  // the bytes of the sequence begun so far
  size_t sequenceLength_ = 0;
  std::unique_ptr<Transliterator> transliterator_;  // opened at the first sequence
};

}  // namespace practice
