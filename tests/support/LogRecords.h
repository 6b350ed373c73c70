#pragma once
// Every record of a log file, read through a reader of its own (the file is
// opened read-only).
#include <QString>
#include <memory>
#include <vector>

#include "core/Station.h"
#include "log/LogStore.h"
#include "support/Aufzeichner.h"

namespace telebench {

inline std::vector<T_Telegramm> LogRecords(const QString& path) {
  Station st;
  AufzeichnungsAnzeige quiet;
  st.display = &quiet;
  LogStore log(st);
  std::vector<T_Telegramm> out;
  if (!log.LogOpenReadOnly(path)) return out;
  const std::unique_ptr<LogReader> r = log.NewReader();
  r->LogReaderOpen(false);
  do {
    const T_Telegramm& te = r->Current();
    if (te.lga == 0) break;
    out.push_back(te);
  } while (r->LogStepForward());
  return out;
}

// Milliseconds between two records' time stamps.
inline double MsBetween(const T_Telegramm& a, const T_Telegramm& b) { return (b.dt - a.dt) * 86400000.0; }

}  // namespace telebench
