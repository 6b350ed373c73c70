/*
 * Takes one of two numbered lock files so that at most two copies run, and remembers which number
 * was taken.
 */
#include "app/Instanz.h"

#include <QDir>
#include <QStandardPaths>

namespace telebench {

int Instanz::Pruefen(const QString& dir) {
  QString ort = dir;
  // Falls back to the runtime directory and then to the temporary directory.
  if (ort.isEmpty()) ort = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (ort.isEmpty()) ort = QDir::tempPath();
  for (int i = 1; i <= 2; ++i) {
    auto lock = std::make_unique<QLockFile>(ort + QStringLiteral("/QorxDral%1.lock").arg(i));
    lock->setStaleLockTime(0);  // stale only when its process is gone
    // A timeout of 0 tries once without waiting.
    if (lock->tryLock(0)) {
      lock_ = std::move(lock);
      nummer_ = i;
      return i;
    }
  }
  nummer_ = 0;
  return 0;
}

}  // namespace telebench
