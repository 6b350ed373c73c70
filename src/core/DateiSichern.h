#pragma once
// Saving without risk to the previous file: the new contents go to a
// temporary file beside it, which replaces the old one only when complete.
#include <QByteArray>
#include <QSaveFile>
#include <QString>

namespace telebench {

// Opens `f` for such a save. Unbuffered on purpose: QSaveFile::commit() does
// not see an error of the flush inside its own close and would rename a
// truncated file.
bool SicherungOeffnen(QSaveFile& f);
// Writes all `n` bytes; a short write (full disk, file size limit) is written
// on until the device reports its error.
bool SchreibeGanz(QSaveFile& f, const char* p, qint64 n);
// The whole save of `inhalt` as file `name`; on failure the old file stays,
// false is returned and *fehler holds the system's message.
bool DateiSichern(const QString& name, const QByteArray& inhalt, QString* fehler = nullptr);

}  // namespace telebench
