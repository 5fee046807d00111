#include "practice/setupfiles/file_names.h"

namespace practice {

std::string upperAscii(std::string text) {
  for (char& ch : text) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  return text;
}

bool isRefusedFileName(const std::string& answer) {
  if (answer.size() < 2) return false;
  for (const char ch : answer) {
    const auto byte = static_cast<unsigned char>(ch);
    if (ch == '"' || byte < 32 || byte == 127) return true;
  }
  return false;
}

std::optional<std::string> acceptedFileName(const std::string& answer) {
  if (answer.size() < 2 || isRefusedFileName(answer)) return std::nullopt;
  return upperAscii(answer);
}

}  // namespace practice
