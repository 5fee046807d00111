#pragma once
// Where the second station's keying comes from: an endless sequence of tones and rests on
// its own clock (seconds from its first sample). The program behind it decides what it
// sends; the band only sounds it.

#include "console/tone_sink.h"

namespace console {

class ToneSegmentSource {
 public:
  virtual ~ToneSegmentSource() = default;
  // The next segment; each starts where the one before ended. Called from the thread that
  // renders, so it must not block or allocate.
  virtual ToneSegment next() = 0;
  // The segments handed out so far end a character: the station could stop here without
  // breaking one off. A source that knows no characters never can.
  virtual bool atCharacterEnd() const { return false; }
};

}  // namespace console
