#pragma once
// The station's one state object: the global record, both connection ends,
// and the services they are wired to.
#include "core/AllgVar.h"
#include "core/ComVar.h"
#include "core/Interfaces.h"
#include "core/LinkServices.h"

namespace telebench {

struct Station {
  T_AllgVar av;
  T_ComVar es1;
  T_ComVar es2;

  TelegramLog* log = nullptr;
  MessageDisplay* display = nullptr;
  ReceiveServices* receive = nullptr;
  SendSources* sources = nullptr;          // send sources of the link procedures
  ConnectionServices* connection = nullptr;  // what going online/offline touches elsewhere
  CaptureServices* capture = nullptr;        // the monitor function's capture

  Station() {
    es1.st = this;
    es2.st = this;
    ComVarInitEs1(es1);
    ComVarInitEs2(es2, es1);
  }
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  T_ComVar& otherEnd(const T_ComVar& e) { return &e == &es1 ? es2 : es1; }
};

}  // namespace telebench
