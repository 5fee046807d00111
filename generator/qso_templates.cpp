/*
 * Holds the order of pieces for each kind of over and finds it by type. COMPOSEQSO walks the
 * returned view and emitPiece turns each entry into text, so the order here is the order in the
 * practice file. The view refers to constant arrays that last for the whole run, so nothing is
 * copied. To and From must stay ahead of SignOff, which repeats the calls they draw.
 */
#include "generator/qso_templates.h"

#include <array>

namespace generator {

namespace {
using enum Piece;

// Every over opens with To, From, Greet, Intro, Name and closes with SignOff.
constexpr Piece kType2[] = {To, From, Greet, Intro, Name, GotA, RigRun, PowerDot, Question, SignOff};
// Pieces bring their own joining words, so neighbours must fit: RigIs, RigWith, AntennaDot reads
// "RIG IS (rig) WITH A (antenna). ".
constexpr Piece kType3[] = {To,    From,    Greet,      Intro,      Name,   Place,        Town,   Wx,
                            RigIs, RigWith, AntennaDot, ReportLead, Report, CopyQuestion, SignOff};
// RigRun ends in " RUNNING " and needs a power next; PowerTo ends in " TO " and needs an antenna
// next.
constexpr Piece kType4[] = {To,         From,   Greet,        Intro,    Name,    Place,
                            Town,       Wx,     RigIs,        RigRun,   PowerTo, AntennaDot,
                            ReportLead, Report, CopyQuestion, Question, SignOff};
// The pieces of type 4, with the report moved ahead of the weather and the rig.
constexpr Piece kType5[] = {To,      From,       Greet,        Intro,    Name,   Place,
                            Town,    ReportLead, Report,       Wx,       RigIs,  RigRun,
                            PowerTo, AntennaDot, CopyQuestion, Question, SignOff};
// Type 5 with Experience and Years in place of CopyQuestion.
constexpr Piece kType6[] = {To, From,  Greet,  Intro,   Name,       Place,      Town,  ReportLead, Report,
                            Wx, RigIs, RigRun, PowerTo, AntennaDot, Experience, Years, Question,   SignOff};
// Transmitter and receiver are named separately here instead of one rig.
constexpr Piece kType7[] = {To,         From,   Greet,        Intro,    Name,       Place, Town,
                            Wx,         XmitIs, XmitRun,      PowerTo,  AntennaDot, RecIs, ReceiverDot,
                            ReportLead, Report, CopyQuestion, Question, SignOff};
// Type 7 with Experience and Years added before Question.
constexpr Piece kType8[] = {To,         From,   Greet,        Intro,      Name,       Place,    Town,
                            Wx,         XmitIs, XmitRun,      PowerTo,    AntennaDot, RecIs,    ReceiverDot,
                            ReportLead, Report, CopyQuestion, Experience, Years,      Question, SignOff};
// PowerDot ends the sentence after the power, so the antenna needs its own lead, AntIs.
constexpr Piece kType9[] = {To,         From,    Greet,        Intro,    Name,        Place, Town,
                            XmitIs,     XmitRun, PowerDot,     RecIs,    ReceiverDot, AntIs, AntennaDot,
                            ReportLead, Report,  CopyQuestion, Question, SignOff};
// Type 9 with the weather added after Town.
constexpr Piece kType10[] = {To,         From,       Greet,   Intro,        Name,     Place,       Town,
                             Wx,         XmitIs,     XmitRun, PowerDot,     RecIs,    ReceiverDot, AntIs,
                             AntennaDot, ReportLead, Report,  CopyQuestion, Question, SignOff};
// Type 10 with Experience and Years added before Question.
constexpr Piece kType11[] = {To,          From,  Greet,      Intro,      Name,     Place,
                             Town,        Wx,    XmitIs,     XmitRun,    PowerDot, RecIs,
                             ReceiverDot, AntIs, AntennaDot, ReportLead, Report,   CopyQuestion,
                             Experience,  Years, Question,   SignOff};
// Types 12 to 20 share this one, so it is by far the most frequent.
constexpr Piece kType12To20[] = {To,     From,         Greet,      Intro,    Name,     Place,      Town,
                                 Wx,     MyRig,        RigRun,     PowerDot, Using,    AntennaDot, ReportLead,
                                 Report, CopyQuestion, Experience, Years,    Question, SignOff};

// Position 0 is type 2 and position 9 is type 11, so the entries must stay in type order.
constexpr std::array<std::span<const Piece>, 10> kOvers = {kType2, kType3, kType4, kType5,  kType6,
                                                           kType7, kType8, kType9, kType10, kType11};
}  // namespace

std::span<const Piece> overPieces(int qsoType) {
  if (qsoType >= 12) return kType12To20;
  return kOvers[static_cast<size_t>(qsoType - 2)];
}

}  // namespace generator
