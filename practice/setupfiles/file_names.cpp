/*
 * Sorts typed file names into kept, refused or stored in upper case, changing and testing single
 * bytes without regard to locale.
 */
#include "practice/setupfiles/file_names.h"

namespace practice {

std::string upperAscii(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

bool holdsControlCharacter(const std::string& text) {
  for (const char ch : text) {
    // Where char is signed, bytes from 128 up would otherwise be negative and count as control
    // characters.
    const auto byte = static_cast<unsigned char>(ch);
    if (byte < 32 || byte == 127) return true;
  }
  return false;
}

bool isRefusedFileName(const std::string& answer) {
  if (answer.size() < 2) return false;
  return answer.find('"') != std::string::npos || holdsControlCharacter(answer);
}

std::optional<std::string> acceptedFileName(const std::string& answer) {
  if (answer.size() < 2 || isRefusedFileName(answer)) return std::nullopt;
  return upperAscii(answer);
}

}  // namespace practice
