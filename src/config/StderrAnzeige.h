#pragma once
// Message boxes for headless use: written to standard error; a question
// answers No.
#include "core/Interfaces.h"

namespace telebench {

class StderrAnzeige : public Meldungsanzeige {
 public:
  void ShowMsg(const QString& text, MsgArt art) override;
  bool AskYes(const QString& text) override;
};

}  // namespace telebench
