#pragma once
// The templates of the QSO texts: a general call (type 1) and overs (types 2 to 20), each a
// sequence of pieces; one piece is one emitted text.

#include <span>

namespace generator {

enum class Piece : unsigned char {
  To,
  From,
  Greet,
  Intro,
  Name,
  Place,
  Town,
  Wx,
  GotA,
  RigIs,
  MyRig,
  XmitIs,
  RecIs,
  AntIs,
  Using,
  RigRun,
  RigWith,
  XmitRun,
  PowerDot,
  PowerTo,
  AntennaDot,
  ReceiverDot,
  ReportLead,
  Report,
  CopyQuestion,
  Experience,
  Years,
  Question,
  SignOff,
};

inline constexpr int kGeneralCall = 1;
inline constexpr int kQsoTypes = 20;

// The whole piece sequence of an over of `qsoType` 2 to 20, from TO to SIGNOFF.
std::span<const Piece> overPieces(int qsoType);

}  // namespace generator
