#pragma once
// The receive path's services as the link layer provides them for now: the
// reaction of the link procedures. File transfer and the command time-tag
// test come with their own layers.
#include "core/Interfaces.h"

namespace telebench {

class LinkReceiveServices : public ReceiveServices {
 public:
  void DateiEmpfangen(T_ComVar&) override {}
  bool BefehlZeitPruefen(T_ComVar&) override { return true; }
  void ReaktionEmpfang(T_ComVar& end) override;
};

}  // namespace telebench
