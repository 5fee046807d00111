#pragma once
// Keeps descriptor 2 away from the terminal. Audio libraries print pages of warnings while
// they probe for devices, and some print again when a server goes away; none of it may
// reach the user's screen.

#include <string>

namespace console {

// For as long as it lives, descriptor 2 goes to `target` (a file, appended; /dev/null when
// it cannot be opened).
class StderrAway {
 public:
  explicit StderrAway(const char* target = "/dev/null");
  ~StderrAway();
  StderrAway(const StderrAway&) = delete;
  StderrAway& operator=(const StderrAway&) = delete;

 private:
  int saved_ = -1;
};

// Around one library call that is known to chatter.
using QuietStderr = StderrAway;

// Where stderr goes while the screen is up: the program's own log, NAME.log in the user's
// state folder ($XDG_STATE_HOME/ditdah, else ~/.local/state/ditdah), made if missing,
// appended to with a line that marks the run's start, and cut to its newest 16 KiB once it
// passes 64 KiB; empty when there is no such folder to be had.
std::string screenTimeLogPath();

}  // namespace console
