#pragma once
// What the link procedures ask of the layers that own send definitions,
// responses, file transfer, the log and the windows. Every call has an empty
// default, so an end works as a plain monitor of its link until those layers
// put their implementation into the Station.
#include "core/ComVar.h"

namespace telebench {

// The send sources of an end's pump and the reactions to received frames
// that belong to sending.
class SendeQuellen {
 public:
  virtual ~SendeQuellen() = default;

  // Builds send telegram set nr (1..12) into end.se.te; false when it cannot be built.
  virtual bool SendeSatzBauen(T_ComVar&, int /*nr*/) { return false; }
  // A due send telegram set (1..12 in order) or, if none, a due send list,
  // built into end.se.te.
  virtual bool FaelligeDefinition(T_ComVar&) { return false; }
  // The automatic confirmation of the command kept in end.se.c, into end.se.te.
  virtual bool BestaetigungBauen(T_ComVar&) { return false; }
  // A response of the response table that has become due, into end.se.te.
  virtual bool AntwortFaellig(T_ComVar&) { return false; }
  // The next telegram of an outgoing file transfer, into end.se.te.
  virtual bool DateiTelegramm(T_ComVar&) { return false; }

  // Link-event triggers of the send definitions, for the frame in end.em.te.
  virtual void TriggerPruefen(T_ComVar&) {}
  // A received I or S frame that may be a command to answer (end.em.te).
  virtual void BefehlEmpfangen(T_ComVar&) {}
  // Per tick: time-outs of both transfer directions and of a pending file call.
  virtual void DateiZeiten(T_ComVar&) {}
  // An end is prepared for opening: address structures rebuilt, transfer
  // directory state and the run state of all send sets and lists reset.
  virtual void EndeZuruecksetzen(T_ComVar&) {}
};

// What switching the station online or offline touches outside the link.
class VerbindungsDienste {
 public:
  virtual ~VerbindungsDienste() = default;

  virtual void UhrAusrichten() {}                  // align the millisecond clock
  virtual void LogNameErneuern() {}                // rebuild the live log name, reopen if it changed
  virtual void ZaehlerNullen() {}                  // zero the log's per-source counters
  virtual void OnlineAnzeigen(bool /*online*/) {}  // status bar text 673 + online
  virtual void DateiVerzeichnisAufbauen() {}       // file-transfer directory from the data directory
  virtual void DateiTransferSchliessen() {}        // close open file-transfer files
  // State or parameters of an end changed: its overview row is redrawn.
  virtual void EndeGeaendert(T_ComVar&) {}
};

}  // namespace telebench
