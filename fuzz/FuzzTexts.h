#pragma once
// The shipped English language table for fuzz targets that read the
// station's own text files.
#include <QFile>
#include <cstdlib>

#include "config/TextTable.h"
#include "core/AllgVar.h"

namespace telebench {

inline void FuzzTexts(T_AllgVar& av) {
  QFile f(QStringLiteral(TELEBENCH_RESOURCES "/QorxText.usa"));
  QStringList t;
  if (!f.open(QIODevice::ReadOnly) || LeseTextTabelle(f.readAll(), true, f.fileName(), t).fehler != 0) std::abort();
  av.texts.TxtList = t;
  ApplyTextSettings(av);
}

// One table for the whole run.
inline const T_AllgVar& FuzzTextTable() {
  static const T_AllgVar av = [] {
    T_AllgVar a;
    FuzzTexts(a);
    return a;
  }();
  return av;
}

}  // namespace telebench
