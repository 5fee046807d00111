#pragma once
// The progress of a render, on one line of stderr rewritten in place, shown only when stderr
// is a terminal and once the sound has grown past a few seconds (a short text finishes
// before any line would be worth reading). At most ten updates a second.

#include <cstdint>
#include <string>

namespace practice {

class RenderProgress {
 public:
  // `inputBytes`: the size of the input, or 0 when it is not known (a pipe).
  RenderProgress(bool shown, std::string outputName, std::uint64_t inputBytes);
  void update(std::uint64_t bytesRead, double soundSeconds);
  // The final line, ending with a new line, when a line was shown at all.
  void finish(double soundSeconds);
  // Clears the line after a failure, so the error message starts on a clean line.
  void abandon();

  // "1:02:03" or "2:03".
  static std::string clockText(double seconds);

 private:
  void draw(const std::string& text);

  bool shown_;
  std::string outputName_;
  std::uint64_t inputBytes_;
  bool drawn_ = false;
  double lastDrawn_ = -1;
};

}  // namespace practice
