#pragma once
// What every generated QSO text must be, checked on texts from real random numbers.

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace testing_support {

// 1 to 5 from the shape of a call sign: prefix letters, one digit, suffix letters; 0 when the
// text is no call sign of ours.
inline int callFormatOf(const std::string& call) {
  static const std::regex shape("^(N|W|KA|KB|WA|WB|WD)[0-9]([A-Z]{1,3})$");
  std::smatch match;
  if (!std::regex_match(call, match, shape)) return 0;
  const auto prefix = match[1].length();
  const auto suffix = match[2].length();
  if (prefix == 1 && suffix >= 2) return static_cast<int>(suffix) - 1;  // 1 or 2
  if (prefix == 2) return static_cast<int>(suffix) + 2;                 // 3 to 5
  return 0;
}

// The call signs a text opens with (one for a general call) and its structural checks.
struct QsoCalls {
  std::string first;
  std::string last;
};

inline QsoCalls checkQsoText(const std::string& text) {
  SCOPED_TRACE(text);
  EXPECT_GE(text.size(), 55u);
  EXPECT_LE(text.size(), 399u);
  for (char ch : text) {
    const bool allowed = (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == ' ' || ch == '.' ||
                         ch == ',' || ch == '?' || ch == '-' || ch == '+';
    EXPECT_TRUE(allowed) << static_cast<int>(static_cast<unsigned char>(ch));
  }
  EXPECT_TRUE(text.ends_with(" K"));

  static const std::regex generalCall("^CQ CQ CQ DE ([A-Z0-9]+) \\1 \\1 CQ CQ CQ DE \\1 \\1 \\1 K$");
  static const std::regex over("^([A-Z0-9]+) DE ([A-Z0-9]+) .*\\+ \\1 DE \\2 K$");
  std::smatch match;
  QsoCalls calls;
  if (std::regex_match(text, match, generalCall)) {
    calls = {match[1], match[1]};
    EXPECT_EQ(text.find('+'), std::string::npos);
  } else if (std::regex_match(text, match, over)) {
    calls = {match[1], match[2]};
    EXPECT_NE(callFormatOf(calls.first), callFormatOf(calls.last));
    EXPECT_EQ(text.find('+'), text.size() - calls.first.size() - calls.last.size() - 8);
  } else {
    ADD_FAILURE() << "neither a general call nor an over";
  }
  EXPECT_NE(callFormatOf(calls.first), 0) << calls.first;
  EXPECT_NE(callFormatOf(calls.last), 0) << calls.last;

  static const std::regex report("RST(?: IS| OF)? ([0-9]+)\\. ");
  for (std::sregex_iterator it(text.begin(), text.end(), report), end; it != end; ++it) {
    const std::string digits = (*it)[1];
    EXPECT_EQ(digits.size(), 3u) << digits;
    if (digits.size() != 3) continue;
    EXPECT_TRUE(digits[0] >= '1' && digits[0] <= '5') << digits;
    EXPECT_TRUE(digits[1] >= '3' && digits[1] <= '9') << digits;
    EXPECT_TRUE(digits[2] >= '7' && digits[2] <= '9') << digits;
  }
  static const std::regex years(" ([0-9]+) YEARS\\. ");
  for (std::sregex_iterator it(text.begin(), text.end(), years), end; it != end; ++it) {
    const int value = std::stoi((*it)[1]);
    EXPECT_GE(value, 2);
    EXPECT_LE(value, 62);
    EXPECT_NE((*it)[1].str()[0], '0');
  }
  return calls;
}

}  // namespace testing_support
