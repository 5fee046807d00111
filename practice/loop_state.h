#pragma once
// The state of ditdah1's main loop: whether to quit, the key that ends a run, the frequency
// that sounds as silence, and the character in hand.

#include <string>

namespace practice {

struct LoopState {
  bool quitRequested = false;
  std::string escapeKey;
  int restFrequency = 0;
  // Exactly one character: assign through setCurrentChar so an empty text stores a blank.
  std::string currentChar = " ";

  void setCurrentChar(const std::string& text) {
    currentChar = text.empty() ? std::string(" ") : text.substr(0, 1);
  }
};

}  // namespace practice
