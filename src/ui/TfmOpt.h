#pragma once
// Options (menu miOpt): one check box per option the language file lists
// (text 1232), ticked as stored. OK stores every shown option; the main
// window then assigns its function-key shortcuts again.
#include "ui/DialogFrame.h"

namespace telebench {

class TfmOpt : public DialogFrame {
  Q_OBJECT

 public:
  explicit TfmOpt(Station& st, QWidget* parent = nullptr);

  CheckList* list() const { return chlbOpt_; }
  void accept() override;

 private:
  CheckList* chlbOpt_;
};

}  // namespace telebench
