#include "config/StderrAnzeige.h"

#include <cstdio>

namespace telebench {

void StderrAnzeige::ShowMsg(const QString& text, MsgArt art) {
  const char* art_text = art == MsgArt::Fehler ? "error" : art == MsgArt::Warnung ? "warning" : "info";
  std::fprintf(stderr, "telebench %s: %s\n", art_text, text.toLocal8Bit().constData());
}

bool StderrAnzeige::AskYes(const QString& text) {
  std::fprintf(stderr, "telebench question (answered No): %s\n", text.toLocal8Bit().constData());
  return false;
}

}  // namespace telebench
