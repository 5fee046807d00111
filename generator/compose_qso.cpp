/*
 * Composes one QSO text by drawing its type and emitting that type's pieces in order. workText is
 * the shared channel: the drawing routines leave their result in it, and emit replaces it with the
 * finished piece before EMITTEXT prints it and writes it to both files. toCall and fromCall
 * outlive the pieces that drew them, because the sign-off repeats both. GENERATEFILES has to set
 * qsoFileName and open the two files first.
 */
#include "generator/generator_program.h"

namespace generator {

void GeneratorProgram::COMPOSEQSO() {
  showProgress();
  PICKQSOTYPE();
  workText.clear();
  // Type 1 has to leave here: overPieces subtracts 2 from the type to index its table, so 1 would
  // point before the start.
  if (qsoType == kGeneralCall) {
    emitGeneralCall();
    return;
  }
  for (const Piece piece : overPieces(qsoType)) emitPiece(piece);
}

void GeneratorProgram::emitGeneralCall() {
  emit("CQ CQ CQ DE ");
  MAKECALL();
  // One call is drawn and repeated, so K1AB becomes "K1AB K1AB K1AB ". The closing space also
  // separates it from the final K.
  fromCall = workText + " " + workText + " " + workText + " ";
  emit(fromCall);
  emit("CQ CQ CQ DE ");
  emit(fromCall + "K");
}

void GeneratorProgram::emitPiece(Piece piece) {
  // Draws a phrase of `table` and emits it followed by `after`.
  auto phrase = [this](PhraseTable& table, const char* after) {
    PICKPHRASE(table);
    emit(workText + after);
  };
  switch (piece) {
    case Piece::To:
      MAKECALL();
      // The bare call is saved before emit overwrites workText, so SignOff can send it without the
      // " DE ".
      toCall = workText;
      emit(toCall + " DE ");
      break;
    case Piece::From:
      MAKECALL();
      fromCall = workText;
      emit(fromCall + " ");
      break;
    case Piece::Greet:
      phrase(greetingTable, " ");
      break;
    case Piece::Intro:
      phrase(nameIntroTable, " ");
      break;
    case Piece::Name:
      phrase(nameTable, ". ");
      break;
    case Piece::Place:
      phrase(qthTable, " ");
      break;
    case Piece::Town:
      phrase(cityTable, ". ");
      break;
    case Piece::Wx:
      phrase(weatherTable, " ");
      break;
    case Piece::GotA:
      emit("GOT A ");
      break;
    case Piece::RigIs:
      emit("RIG IS ");
      break;
    case Piece::MyRig:
      emit(" MY RIG IS A ");
      break;
    case Piece::XmitIs:
      emit("XMIT IS ");
      break;
    case Piece::RecIs:
      emit("REC IS ");
      break;
    case Piece::AntIs:
      emit("ANTENNA IS ");
      break;
    case Piece::Using:
      emit("USING A ");
      break;
    case Piece::RigRun:
      phrase(rigTable, " RUNNING ");
      break;
    case Piece::RigWith:
      phrase(rigTable, " WITH A ");
      break;
    case Piece::XmitRun:
      phrase(transmitterTable, " RUNNING ");
      break;
    case Piece::PowerDot:
      phrase(powerTable, ". ");
      break;
    case Piece::PowerTo:
      phrase(powerTable, " TO ");
      break;
    case Piece::AntennaDot:
      phrase(antennaTable, ". ");
      break;
    case Piece::ReceiverDot:
      phrase(receiverTable, ". ");
      break;
    case Piece::ReportLead:
      phrase(rstPhraseTable, " ");
      break;
    case Piece::Report:
      MAKERST();
      emit(workText + ". ");
      break;
    case Piece::CopyQuestion:
      phrase(copyQuestionTable, " ");
      break;
    case Piece::Experience:
      phrase(experienceTable, " ");
      break;
    case Piece::Years:
      MAKEYEARS();
      emit(workText + " YEARS. ");
      break;
    case Piece::Question:
      phrase(questionTable, " ");
      break;
    case Piece::SignOff:
      emit("+ " + toCall + " DE " + fromCall + " K");
      break;
  }
}

void GeneratorProgram::emit(std::string text) {
  workText = std::move(text);
  EMITTEXT();
}

}  // namespace generator
