#pragma once
// Message boxes for headless use: written to standard error; a question
// answers No.
#include "core/Interfaces.h"

namespace telebench {

class StderrAnzeige : public MessageDisplay {
 public:
  void ShowMsg(const QString& text, MsgKind art) override;
  bool AskYesNo(const QString& text) override;
};

}  // namespace telebench
