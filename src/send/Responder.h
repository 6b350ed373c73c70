#pragma once
// The command-response engine: received commands are mirrored back as
// confirmation (the end's automatic confirmation), or answered from the
// response table with confirmation, return information after the table's
// wait and termination, or confirmed negatively when the table does not know
// their object. Also the time-tag test of received commands. The answers go
// out through the send pump of their end (sources 2 and 3).
#include <cstdint>
#include <functional>

#include "core/Station.h"
#include "send/ResponseTable.h"

namespace telebench {

class Responder {
 public:
  // Local wall-clock time in milliseconds since 1970-01-01 00:00 local time.
  using Clock = std::function<int64_t()>;

  Responder(Station& st, ResponseTable& table, Clock clock);

  ResponseTable& table() { return table_; }

  // BefehlEmpfangen: a received I frame in end.em.te (correct, or of an
  // unknown or 101-only type) that may be a command to answer.
  void BefehlEmpfangen(T_ComVar& end);
  // QuittungBilden: the confirmation of the command kept in end.se.c, into
  // end.se.te; the command is dropped.
  bool QuittungBilden(T_ComVar& end);
  // AntwortFaellig: the next answer of the table due on `end`, into end.se.te.
  bool AntwortFaellig(T_ComVar& end);
  // BefehlZeitPruefen: the time tag of a received command with CP56Time2a
  // (end.em.te) against the local clock and the end's tolerance.
  bool BefehlZeitPruefen(T_ComVar& end);

  // The steps, open for tests.
  // TabelleSuchen: every row of the command's object takes it; unknown
  // objects are kept for a negative confirmation.
  void TabelleSuchen(T_ComVar& end, T_Telegramm& te);
  // QuittungMerken: keeps te in end.se.c with status `stat`.
  void QuittungMerken(T_ComVar& end, const T_Telegramm& te, uint8_t stat);
  // RueckmeldungBilden: the return information of a row into end.se.te.
  void RueckmeldungBilden(T_ComVar& end, T_ResponseRow& row);

  // The qualifier value a row compares (QU, QL, or 0 for bitstrings) and the
  // S/E bit, from the command's qualifier octet; false when the frame does
  // not hold the element.
  static bool CommandQualifier(const T_Telegramm& te, int& e, bool& select);

 private:
  // A confirmation (termination: cause 10) built from stored octets.
  void BuildAnswer(T_ComVar& end, const uint8_t* octets, int lg, uint8_t stat, bool termination);
  uint8_t TimeFlags() const;

  Station& st_;
  ResponseTable& table_;
  Clock clock_;
};

}  // namespace telebench
