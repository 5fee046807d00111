#include "console/type_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// Each character of `typed` is one key ('E' stands for Esc, 'F' for the F1 key string); the
// result is what the program then takes, in the same notation.
std::string afterTyping(const std::string& typed) {
  TypeAhead buffer;
  for (char ch : typed) {
    buffer.add(ch == 'E' ? KeyString(1, kEsc) : ch == 'F' ? scanKey(scan::kF1) : KeyString(1, ch));
  }
  std::string taken;
  while (auto key = buffer.take()) {
    taken += *key == KeyString(1, kEsc) ? 'E' : *key == scanKey(scan::kF1) ? 'F' : (*key)[0];
  }
  return taken;
}

TEST(TypeAhead, HoldsFifteenKeysAndLetsEscJumpTheQueue) {
  struct Case {
    const char* name;
    std::string typed;
    std::string taken;
  };
  const Case cases[] = {
      {"keys come out in order", "abcF", "abcF"},
      {"fifteen keys fit", "abcdefghijklmno", "abcdefghijklmno"},
      {"the sixteenth and later are dropped", "abcdefghijklmnopqrs", "abcdefghijklmno"},
      {"Esc discards the keys before it", "abcE", "E"},
      {"keys after the Esc stay", "abEcd", "Ecd"},
      {"Esc gets in when the buffer is full", "abcdefghijklmnopqrsE", "E"},
      {"the last Esc wins", "aEbEc", "Ec"},
      {"a full buffer after an Esc", "Eabcdefghijklmnopq", "Eabcdefghijklmn"},
      {"function keys are never Esc", "aFb", "aFb"},
  };
  for (const Case& c : cases) EXPECT_EQ(afterTyping(c.typed), c.taken) << c.name;
}

TEST(TypeAhead, TakingMakesRoomAgain) {
  TypeAhead buffer;
  for (int i = 0; i < 20; ++i) buffer.add("x");
  EXPECT_EQ(buffer.size(), TypeAhead::kCapacity);
  ASSERT_TRUE(buffer.take());
  buffer.add("y");
  std::string last;
  while (auto key = buffer.take()) last = *key;
  EXPECT_EQ(last, "y");
  EXPECT_FALSE(buffer.take());
}

// A line pasted at a file name prompt reaches the line reader whole; back at a menu or in a
// run the buffer holds a keyboard's fifteen again.
TEST(TypeAhead, ALineEntryTakesAWholePastedLine) {
  TypeAhead buffer;
  buffer.setCapacity(TypeAhead::kLineEntryCapacity);
  const std::string pasted = "MORSE/TEXTS/A-LONG-FILE-NAME.TXT";
  for (const char ch : pasted) buffer.add(std::string(1, ch));
  std::string taken;
  while (auto key = buffer.take()) taken += *key;
  EXPECT_EQ(taken, pasted);
  buffer.setCapacity(TypeAhead::kCapacity);
  for (int i = 0; i < 20; ++i) buffer.add("x");
  EXPECT_EQ(buffer.size(), TypeAhead::kCapacity);
}

}  // namespace
}  // namespace console
