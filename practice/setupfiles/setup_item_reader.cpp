/*
 * Splits a stream of bytes into texts and integers, with at most one byte of look-ahead. Reading
 * an item skips its leading blanks, collects its characters and then uses up the comma or line end
 * behind it, so the next call starts cleanly on the next item. A loop that has run into the ending
 * byte puts it back, and finishItem takes it from there. Items must be read in file order, as
 * nothing can be re-read beyond that one byte.
 */
#include "practice/setupfiles/setup_item_reader.h"

namespace practice {

namespace {
constexpr int kEnd = -1;
// Differs from kEnd because the end of the file can itself be put back. It must equal the starting
// value of pushedBack_.
constexpr int kNothing = -2;
constexpr int kCR = 13;
constexpr int kLF = 10;
constexpr int kCtrlZ = 26;
// The longest text the program ever holds is a typed line of 255 characters.
constexpr size_t kLongestItem = 255;

bool endsItem(int byte) { return byte == ',' || byte == kCR || byte == kLF || byte == kEnd; }
}  // namespace

int SetupItemReader::next() {
  if (pushedBack_ != kNothing) {
    const int byte = pushedBack_;
    pushedBack_ = kNothing;
    return byte;
  }
  // Once Ctrl-Z is met the source is not asked again, so bytes after it are never seen.
  if (textEnded_) return kEnd;
  const int byte = nextByte_();
  textEnded_ = byte == kCtrlZ;
  return textEnded_ ? kEnd : byte;
}

void SetupItemReader::expectEnd(int lastItem) {
  for (int byte = next(); byte != kEnd; byte = next()) {
    if (byte != ' ' && byte != kCR && byte != kLF) {
      throw DamagedSetupItem("The setup file holds more than " + std::to_string(lastItem) + " items",
                             "read after setup item " + std::to_string(lastItem));
    }
  }
}

int SetupItemReader::skipBlanks() {
  int byte = next();
  while (byte == ' ') byte = next();
  return byte;
}

void SetupItemReader::damaged(int item, const std::string& what) const {
  throw DamagedSetupItem("Item " + std::to_string(item) + " of the setup file " + what,
                         "read setup item " + std::to_string(item));
}

void SetupItemReader::pastEnd(int item) const {
  throw console::DeviceError(console::kInputPastEnd, "read setup item " + std::to_string(item));
}

void SetupItemReader::finishItem(int item, const char* damage) {
  const int byte = skipBlanks();
  if (byte == kCR) {
    const int after = next();
    if (after != kLF) putBack(after);  // CR alone is a line end too
    return;
  }
  // The end of the file counts as an ending, so the last item needs no line end.
  if (endsItem(byte)) return;
  damaged(item, damage);
}

std::string SetupItemReader::readText(int item) {
  int byte = skipBlanks();
  if (byte == kEnd) pastEnd(item);
  std::string text;
  if (byte == '"') {
    // Commas, line ends and blanks inside the quotes belong to the text.
    for (byte = next(); byte != '"'; byte = next()) {
      if (byte == kEnd) damaged(item, "has no closing quote");
      text += static_cast<char>(byte);
      if (text.size() > kLongestItem) damaged(item, "is longer than 255 characters");
    }
    finishItem(item, "has text after its closing quote");
    return text;
  }
  for (; !endsItem(byte); byte = next()) {
    // Such a text could not be written back: the format has no escape for a quote.
    if (byte == '"') damaged(item, "has a double quote inside an unquoted text");
    text += static_cast<char>(byte);
    if (text.size() > kLongestItem) damaged(item, "is longer than 255 characters");
  }
  // Without this finishItem would take the next item's first bytes for this one's ending. As the
  // byte put back always ends an item, the call below cannot fail and its message stays empty.
  putBack(byte);
  finishItem(item, "");
  // For an empty text the search gives npos, and npos + 1 wraps to 0, which is a valid place to
  // erase from.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

int SetupItemReader::readInteger(int item) {
  int byte = skipBlanks();
  if (byte == kEnd) pastEnd(item);
  std::string digits;
  // A blank stops the digits but does not end the item: "12 ," gives 12, while in "12 3"
  // finishItem meets the 3 and reports damage.
  for (; !endsItem(byte) && byte != ' '; byte = next()) {
    digits += static_cast<char>(byte);
    if (digits.size() > kLongestItem) damaged(item, "is not a whole number");
  }
  putBack(byte);
  finishItem(item, "is not a whole number");

  size_t at = 0;
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) at = 1;
  if (at == digits.size()) damaged(item, "is not a whole number");
  long value = 0;
  for (; at < digits.size(); ++at) {
    const char ch = digits[at];
    if (ch < '0' || ch > '9') damaged(item, "is not a whole number");
    value = value * 10 + (ch - '0');
    // Testing at every digit keeps `value` far from overflow however many digits follow. The bound
    // is 32768 so that -32768 gets through; a positive 32768 is caught after the sign is applied.
    if (value > 32768) damaged(item, "is outside -32768 to 32767");
  }
  if (negative) value = -value;
  if (value > 32767) damaged(item, "is outside -32768 to 32767");
  return static_cast<int>(value);
}

}  // namespace practice
