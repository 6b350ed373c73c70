/*
 * Saves a file through QSaveFile, so the old file is replaced only after every byte is written and
 * the commit succeeds.
 */
#include "core/DateiSichern.h"

namespace telebench {

bool SicherungOeffnen(QSaveFile& f) { return f.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }

bool SchreibeGanz(QSaveFile& f, const char* p, qint64 n) {
  while (n > 0) {
    const qint64 k = f.write(p, n);
    // A count of zero or less ends the loop, so an error or a stalled device cannot make it spin
    // forever.
    if (k <= 0) return false;
    p += k;
    n -= k;
  }
  return true;
}

bool DateiSichern(const QString& name, const QByteArray& inhalt, QString* fehler) {
  QSaveFile f(name);
  if (SicherungOeffnen(f) && SchreibeGanz(f, inhalt.constData(), inhalt.size()) && f.commit()) return true;
  if (fehler) *fehler = f.errorString();
  f.cancelWriting();
  return false;
}

}  // namespace telebench
