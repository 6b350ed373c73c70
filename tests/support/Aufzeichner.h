/*
 * Test doubles for the log and the message boxes. The log copies each appended telegram and counts
 * it by kind. The display records every text and answers each question with antwort.
 */
#pragma once
// Recorders that stand in for the log and the message boxes in tests.
#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "core/Interfaces.h"

namespace telebench {

class AufzeichnungsLog : public TelegramLog {
 public:
  std::vector<T_Telegramm> records;
  // Rows 1 to 4 are the kinds and row 0 is unused. Column 0 counts every telegram, column 1 only
  // non-messages with a faulty status.
  std::array<std::array<int32_t, 2>, 5> zaehler{};

  void LogAppend(T_Telegramm& te) override {
    records.push_back(te);
    if (te.ek >= 1 && te.ek <= 4) {
      ++zaehler[te.ek][0];
      if (te.ta != taMeldung && StatFehler(te.stat)) ++zaehler[te.ek][1];
    }
  }
  int32_t Count(uint8_t ek, bool fehlerhaft) const override {
    return ek >= 1 && ek <= 4 ? zaehler[ek][fehlerhaft ? 1 : 0] : 0;
  }
};

class AufzeichnungsAnzeige : public MessageDisplay {
 public:
  QStringList meldungen;
  bool antwort = false;
  void ShowMsg(const QString& text, MsgKind) override { meldungen.append(text); }
  bool AskYesNo(const QString& text) override {
    meldungen.append(text);
    return antwort;
  }
};

}  // namespace telebench
