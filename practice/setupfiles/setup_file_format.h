#pragma once
// The setup file: 31 items on 11 lines ending CR LF, texts in double quotes, integers in
// decimal. Items 1 and 2 name the program and version that wrote it; items 3 to 31 are the
// setup fields in the file's own order.

#include <string>

#include "practice/setup.h"
#include "practice/setupfiles/setup_item_reader.h"

namespace practice {

inline constexpr int kSetupItems = 31;

// The whole file for `setup`. The format has no escape for a double quote, so a text that
// holds one is written with an apostrophe in its place: the file always reads back, and
// neither character has a Morse code, so practice is the same.
std::string setupFileText(const Setup& setup);

// Reads items 3 to 31 into `setup`. On a damaged or short file it throws, and `setup` may then
// hold some of the items: read into a copy.
void readSetupItems(SetupItemReader& reader, Setup& setup);

}  // namespace practice
