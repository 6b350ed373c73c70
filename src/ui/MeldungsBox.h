#pragma once
// Message boxes of the desktop program: modal QMessageBox boxes placed below
// the main window's overview grid, with German button captions when the
// station speaks German.
#include <QPoint>
#include <QPointer>
#include <QString>
#include <memory>

#include "core/Interfaces.h"

class QMessageBox;
class QWidget;

namespace telebench {

struct T_AllgVar;

class MeldungsBox : public MessageDisplay {
 public:
  MeldungsBox() = default;
  explicit MeldungsBox(const T_AllgVar* av) : av_(av) {}

  // The texts (language, button captions). Before this, boxes are English.
  void SetTexte(const T_AllgVar* av) { av_ = av; }
  // The main window and its overview grid; boxes are placed relative to
  // them and carry the window's caption. Before this, boxes are centred.
  void SetFenster(QWidget* fenster, QWidget* gitter);
  // Nobody can answer a box (an off-screen display): messages go to standard
  // error and questions answer No, as in a headless run.
  void SetOhneBedienung(bool an) { ohneBedienung_ = an; }

  void ShowMsg(const QString& text, MsgKind art) override;
  bool AskYesNo(const QString& text) override;
  Answer AskYesNoCancel(const QString& text) override;

  // Builds the box as ShowMsg (frage false) or AskYesNo (frage true) would
  // show it; `abbruch` adds Cancel to a question.
  std::unique_ptr<QMessageBox> Erstellen(const QString& text, MsgKind art, bool frage, bool abbruch = false) const;
  // Top-left corner of a box: main window left + width / 5, 30 pixels below
  // the bottom of the overview grid (where it would be when hidden).
  QPoint Ort() const;

 private:
  void FensterHerholen() const;

  const T_AllgVar* av_ = nullptr;
  QPointer<QWidget> fenster_;
  QPointer<QWidget> gitter_;
  bool ohneBedienung_ = false;
};

}  // namespace telebench
