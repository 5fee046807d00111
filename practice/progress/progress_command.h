#pragma once
// ditdah1's options for what it remembers: --progress [--since DAYS] [--chart FILE] prints the
// report (and draws the chart) and exits; --weak [N] starts the program with the N weakest
// characters as custom group 3.

#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "console/command_line.h"
#include "practice/setup.h"

namespace practice::progress {

inline constexpr int kWeakDefault = 8;
inline constexpr int kWeakFewest = 2;
inline constexpr int kWeakMost = 30;

// --progress with its --since DAYS and --chart FILE: the report on `out`; the exit status.
int progressCommand(std::span<const std::string> arguments, std::ostream& out, std::ostream& err);

// --weak with its N (none or one): the weakest characters for custom group 3, else nothing after
// saying why on `err`, with the exit status in `status`.
std::optional<std::string> weakCommand(std::span<const std::string> arguments, std::ostream& err,
                                       int& status);

// The N weakest characters kept in `file`, weakest first; nothing (and one line on `err`) when
// there are none to practise.
std::optional<std::string> weakestCharacters(const std::string& file, int count, std::ostream& err);

// Custom group 3 alone selected with `characters`, source GROUP, keyboard response on.
void practiseWeakest(Setup& setup, const std::string& characters);

}  // namespace practice::progress
