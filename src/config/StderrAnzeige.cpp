/*
 * Writes messages and questions to standard error, each line tagged with its kind, for running
 * without message boxes.
 */
#include "config/StderrAnzeige.h"

#include <cstdio>

namespace telebench {

void StderrAnzeige::ShowMsg(const QString& text, MsgKind art) {
  const char* art_text = art == MsgKind::Error ? "error" : art == MsgKind::Warning ? "warning" : "info";
  std::fprintf(stderr, "telebench %s: %s\n", art_text, text.toLocal8Bit().constData());
}

bool StderrAnzeige::AskYesNo(const QString& text) {
  std::fprintf(stderr, "telebench question (answered No): %s\n", text.toLocal8Bit().constData());
  // Callers therefore always take the No branch of every question.
  return false;
}

}  // namespace telebench
