#pragma once
// The receive services of the station's ends: one object that the byte
// assembler calls (core/Interfaces.h) and that hands each call to the
// subsystem owning it: file transfer, the command time-tag test of the
// response engine, and the reaction of the link procedures.
#include "core/Interfaces.h"

namespace telebench {

class FileTransferService;
class Responder;

class StationReceive : public ReceiveServices {
 public:
  StationReceive(ReceiveServices& link, FileTransferService& fileTransfer, Responder& responder)
      : link_(link), fileTransfer_(fileTransfer), responder_(responder) {}

  void DateiEmpfangen(T_ComVar& end) override;
  bool BefehlZeitPruefen(T_ComVar& end) override;
  void ReaktionEmpfang(T_ComVar& end) override;

 private:
  ReceiveServices& link_;
  FileTransferService& fileTransfer_;
  Responder& responder_;
};

}  // namespace telebench
