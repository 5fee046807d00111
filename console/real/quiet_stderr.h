#pragma once
// Keeps descriptor 2 away from the terminal. Audio libraries print pages of warnings while
// they probe for devices, and some print again when a server goes away; none of it may
// reach the user's screen.

#include <string>

#include "console/unique_fd.h"

namespace console {

// For as long as it lives, descriptor 2 goes to `target` (a file, appended; /dev/null when
// it cannot be opened), or to the open descriptor `fd` (/dev/null when it is -1).
class StderrAway {
 public:
  explicit StderrAway(const char* target = "/dev/null");
  explicit StderrAway(int fd);
  ~StderrAway();
  StderrAway(const StderrAway&) = delete;
  StderrAway& operator=(const StderrAway&) = delete;

 private:
  void sendTo(int fd);

  int saved_ = -1;
};

// Around one library call that is known to chatter.
using QuietStderr = StderrAway;

// Where stderr goes while the screen is up: the program's own log, NAME.log in the user's
// state folder ($XDG_STATE_HOME/ditdah, else ~/.local/state/ditdah; relative ones are
// ignored), made if missing, appended to with a line that marks the run's start, and cut to
// its newest 16 KiB once it passes 64 KiB.
//
// The log is a file the program makes on its own, in a folder others may have had a hand in,
// so it is opened without following a link and without blocking, and kept only when it is a
// regular file of this user's own with no other name: a link planted there can never lead a
// run to cut down another file, and a FIFO can never hang the start. Otherwise the program
// runs without a log and says so after its end.
class ScreenTimeLog {
 public:
  // Opens (or makes) the log of the program called `program`.
  explicit ScreenTimeLog(const std::string& program);
  ScreenTimeLog(const ScreenTimeLog&) = delete;
  ScreenTimeLog& operator=(const ScreenTimeLog&) = delete;

  // The open log, -1 when there is none.
  int descriptor() const { return fd_.get(); }
  // The file's path, empty when there is no state folder to be had.
  const std::string& path() const { return path_; }
  // One line for after the end when a log was to be had and could not be used, else empty.
  const std::string& afterEndNote() const { return note_; }

 private:
  void without(const std::string& why);

  std::string program_;
  UniqueFd fd_;
  std::string path_;
  std::string note_;
};

// The program's own name, for its log: plain characters only, else "ditdah".
std::string logProgramName();

}  // namespace console
