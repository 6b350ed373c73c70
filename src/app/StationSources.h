#pragma once
// The send sources of the station's ends: one object that the link asks
// (core/LinkServices.h) and that hands each request to the subsystem owning
// it. Start-up creates the subsystems' service objects and wires them in
// here; a subsystem that is not there yet leaves the default (nothing to send).
#include "core/LinkServices.h"

namespace telebench {

class FileTransferService;

class StationSources : public SendSources {
 public:
  explicit StationSources(FileTransferService& fileTransfer) : fileTransfer_(fileTransfer) {}

  void PrepareEnd(T_ComVar& end) override;

 private:
  FileTransferService& fileTransfer_;
};

}  // namespace telebench
