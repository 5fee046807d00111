#pragma once
// Reads the items of a setup file one at a time, by tolerant rules a hand-edited file can
// meet: blanks before an item are skipped; a quoted text runs to the next double quote; an
// unquoted text runs to the next comma or line end, loses its trailing blanks and may hold
// no double quote; an integer
// runs to the next comma, blank or line end. After an item come blanks, then one comma or
// line end (CR LF, LF or CR), so the items may be split into lines in any way.
//
// Anything else is a damaged file and throws DamagedSetupItem; a file that ends before an
// item throws "Input past end of file". Ctrl-Z (byte 26) ends the text, as DOS editors left it.

#include <functional>
#include <string>

#include "console/device_error.h"

namespace practice {

class DamagedSetupItem : public console::DeviceError {
 public:
  using console::DeviceError::DeviceError;
};

class SetupItemReader {
 public:
  // Gives the next byte of the file, or -1 at its end.
  using NextByte = std::function<int()>;

  explicit SetupItemReader(NextByte nextByte) : nextByte_(std::move(nextByte)) {}

  // `item` is the item's number in the file, for the message of a damaged item.
  std::string readText(int item);
  int readInteger(int item);
  // After the last item: only blanks and line ends may follow, else the file holds more items
  // than the setup has and every value may have moved.
  void expectEnd(int lastItem);

 private:
  int next();
  void putBack(int byte) { pushedBack_ = byte; }
  int skipBlanks();
  // Blanks, then the comma, line end or end of file that ends the item.
  void finishItem(int item, const char* damage);
  [[noreturn]] void damaged(int item, const std::string& what) const;
  [[noreturn]] void pastEnd(int item) const;

  NextByte nextByte_;
  int pushedBack_ = -2;     // -2: nothing put back
  bool textEnded_ = false;  // Ctrl-Z was read
};

}  // namespace practice
