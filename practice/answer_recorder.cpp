/*
 * Provides a recorder that discards what it is told, as one shared object, built on first use,
 * that callers must not delete.
 */
#include "practice/answer_recorder.h"

namespace practice {

namespace {
class NullAnswerRecorder final : public AnswerRecorder {
 public:
  void runStarted(const RunDescription&) override {}
  void answerScored(const ScoredAnswer&) override {}
  void runEnded() override {}
};
}  // namespace

AnswerRecorder& nullAnswerRecorder() {
  static NullAnswerRecorder recorder;
  return recorder;
}

}  // namespace practice
