#pragma once
// The send sources of the station's ends: one object that the link asks
// (core/LinkServices.h) and that hands each request to the subsystem owning
// it. Start-up creates the subsystems' service objects and wires them in
// here; a subsystem that is not there yet leaves the default (nothing to send).
#include "core/LinkServices.h"

namespace telebench {

class FileTransferService;
class Responder;
class Sender;

class StationSources : public SendSources {
 public:
  StationSources(FileTransferService& fileTransfer, Sender& sender, Responder& responder)
      : fileTransfer_(fileTransfer), sender_(sender), responder_(responder) {}

  // Send telegram sets and lists.
  bool BuildSendSet(T_ComVar& end, int nr) override;
  bool DueDefinition(T_ComVar& end) override;
  void TriggerPruefen(T_ComVar& end) override;

  void PrepareEnd(T_ComVar& end) override;

  // Command responses.
  bool QuittungBilden(T_ComVar& end) override;
  bool AntwortFaellig(T_ComVar& end) override;
  void BefehlEmpfangen(T_ComVar& end) override;

  // File transfer.
  bool DateiSenden(T_ComVar& end) override;
  void DateiTick(T_ComVar& end) override;

 private:
  FileTransferService& fileTransfer_;
  Sender& sender_;
  Responder& responder_;
};

}  // namespace telebench
