#pragma once
// What the link procedures ask of the subsystems that own send definitions,
// responses, file transfer, the log and the windows. Every call has an empty
// default, so an end works as a plain monitor of its link until those
// subsystems put their implementation into the Station at start-up.
#include "core/ComVar.h"

namespace telebench {

// The send sources of an end's pump and the reactions to received frames
// that belong to sending.
class SendSources {
 public:
  virtual ~SendSources() = default;

  // Builds send telegram set nr (1..12) into end.se.te; false when it cannot be built.
  virtual bool BuildSendSet(T_ComVar&, int /*nr*/) { return false; }
  // A due send telegram set (1..12 in order) or, if none, a due send list,
  // built into end.se.te.
  virtual bool DueDefinition(T_ComVar&) { return false; }
  // The automatic confirmation of the command kept in end.se.c, into end.se.te.
  virtual bool QuittungBilden(T_ComVar&) { return false; }
  // A response of the response table that has become due, into end.se.te.
  virtual bool AntwortFaellig(T_ComVar&) { return false; }
  // The next telegram of an outgoing file transfer, into end.se.te.
  virtual bool DateiSenden(T_ComVar&) { return false; }

  // Link-event triggers of the send definitions, for the frame in end.em.te.
  virtual void TriggerPruefen(T_ComVar&) {}
  // A received I or S frame that may be a command to answer (end.em.te).
  virtual void BefehlEmpfangen(T_ComVar&) {}
  // Per tick: time-outs of both transfer directions and of a pending file call.
  virtual void DateiTick(T_ComVar&) {}
  // An end is prepared for opening: address structures rebuilt, transfer
  // directory state and the run state of all send sets and lists reset.
  virtual void PrepareEnd(T_ComVar&) {}
};

// What switching the station online or offline touches outside the link.
class ConnectionServices {
 public:
  virtual ~ConnectionServices() = default;

  virtual void UhrAusrichten() {}             // align the millisecond clock
  virtual void RenewLogName() {}              // rebuild the live log name, reopen if it changed
  virtual void ZeroCounters() {}              // zero the log's per-source counters
  virtual void ShowOnline(bool /*online*/) {} // status bar text 673 + online
  virtual void BuildTransferDirectory() {}    // file-transfer directory from the data directory
  virtual void DateiSchliessen() {}           // close open file-transfer files
  // State or parameters of an end changed: its overview row is redrawn.
  virtual void EndChanged(T_ComVar&) {}
};

// The capture of the monitor function (`fkt` 3), owned by its own service.
// Without one, a monitor end cannot be opened.
class CaptureServices {
 public:
  virtual ~CaptureServices() = default;

  // Starts capturing for a monitor end: true when it runs (the end is then
  // open and monitoring); otherwise the reason is logged and the end stays closed.
  virtual bool CaptureStart(T_ComVar&) { return false; }
  // Stops capturing: what was captured is logged, then the closing texts.
  virtual void CaptureStop(T_ComVar&) {}
  // Per tick while the end monitors: partial frames and holes that timed out.
  virtual void CaptureTick(T_ComVar&) {}
};

}  // namespace telebench
