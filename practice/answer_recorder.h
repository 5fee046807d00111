#pragma once
// Where the answers of keyboard response mode go as they are scored: the program tells its
// recorder when a run starts, each answer, and when the run ends. The program knows nothing of
// how (or whether) they are kept; the null recorder keeps nothing, for the tests and the render.

#include <string>

namespace practice {

// What a run practises, as the program stands when the run starts.
struct RunDescription {
  int elementRate = 0;
  int pauseRate = 0;
  int toneFrequency = 0;
  std::string source;      // GROUP, RANDOM, FILE or KEYBOARD; WEAK or COURSE for their groups
  std::string characters;  // the groups' characters, or the input file's name
  std::string band;        // the band conditions as the command line gave them, "" for none
};

struct ScoredAnswer {
  std::string sent;   // the character sent
  std::string typed;  // the key typed, upper-cased
  bool hit = false;
  // It answered a missed character sent again; with Tab presses, not a first answer.
  bool repetition = false;
  int tabPresses = 0;  // Tabs pressed before the answer
  // From the end of the character's sound (or from when it was shown, without the speaker) to
  // the key, in seconds.
  double recognitionSeconds = 0;
};

class AnswerRecorder {
 public:
  virtual ~AnswerRecorder() = default;
  virtual void runStarted(const RunDescription& run) = 0;
  // Called on the program's thread between the answer and the next character: it must be quick.
  virtual void answerScored(const ScoredAnswer& answer) = 0;
  virtual void runEnded() = 0;
};

// Keeps nothing.
AnswerRecorder& nullAnswerRecorder();

}  // namespace practice
