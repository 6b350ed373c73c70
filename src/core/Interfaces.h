#pragma once
// What the engine calls but does not implement itself. Each is filled in by
// the layer that owns it; tests put recorders in their place.
#include <QString>
#include <cstdint>

#include "core/Telegramm.h"

namespace telebench {

struct T_ComVar;

// The telegram log: stamps, numbers and stores every telegram.
class TelegramLog {
 public:
  virtual ~TelegramLog() = default;
  virtual void LogAppend(T_Telegramm& te) = 0;
  // Telegrams logged, or faulty telegrams logged, of source code ek (1..4).
  virtual int32_t Count(uint8_t ek, bool fehlerhaft) const = 0;
};

// Kinds of message box.
enum class MsgKind { Warning, Error, Info };

// Message boxes for the operator: a window in the desktop program, standard
// error when headless.
class MessageDisplay {
 public:
  virtual ~MessageDisplay() = default;
  virtual void ShowMsg(const QString& text, MsgKind art) = 0;
  // Returns true for Yes.
  virtual bool AskYesNo(const QString& text) = 0;
  // Yes, No or Cancel; a display that offers only Yes and No never cancels.
  enum class Answer { Yes, No, Cancel };
  virtual Answer AskYesNoCancel(const QString& text) { return AskYesNo(text) ? Answer::Yes : Answer::No; }
};

// The link procedures and services a received frame is handed to after the
// byte assembler has closed it.
class ReceiveServices {
 public:
  virtual ~ReceiveServices() = default;
  // File-transfer receiver, for correct I frames of types 120..127.
  virtual void DateiEmpfangen(T_ComVar& end) = 0;
  // Command time-tag test; false when the tag is outside the tolerance.
  virtual bool BefehlZeitPruefen(T_ComVar& end) = 0;
  // Reaction to a received and logged frame.
  virtual void ReaktionEmpfang(T_ComVar& end) = 0;
};

}  // namespace telebench
